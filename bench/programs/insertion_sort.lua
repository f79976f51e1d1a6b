-- Insertion sort of pseudo-random numbers.
local function main()
  local n = tonumber(arg[1])
  local seed = 12345
  local items = {}
  for i = 1, n do
    seed = seed * 16807 % 2147483647
    items[i] = seed % 100000
  end
  for i = 2, n do
    local value = items[i]
    local j = i - 1
    while j > 0 and items[j] > value do
      items[j + 1] = items[j]
      j = j - 1
    end
    items[j + 1] = value
  end
  local check = 0
  for i = 1, n do
    check = (check * 31 + items[i]) % 1000000007
  end
  print(items[1] .. "," .. items[n] .. "," .. check)
end

main()
