-- Sorts a list of numbers with the built-in sort.
local function main()
  local n = tonumber(arg[1])
  local seed = 12345
  local items = {}
  for i = 1, n do
    seed = seed * 16807 % 2147483647
    items[i] = seed % 1000000
  end
  table.sort(items)
  print(items[1] .. "," .. items[n // 2 + 1] .. "," .. items[n])
end

main()
