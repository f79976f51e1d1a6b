-- Walks a list of numbers, one item a round, for their sum and largest.
local function main()
  local n = tonumber(arg[1])
  local items = {}
  for i = 1, n do
    items[#items + 1] = tostring(i * 7919 % 10007)
  end
  local total, largest = 0, 0
  for _, item in ipairs(items) do
    local value = tonumber(item)
    total = total + value
    if value > largest then
      largest = value
    end
  end
  print(total .. "," .. largest)
end

main()
