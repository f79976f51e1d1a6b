-- Nested loops writing into a table, read back.
local function main()
  local n = tonumber(arg[1])
  local t = {}
  for i = 1, n do
    for j = 1, 20 do
      local key = i * j % 1009
      t[key] = (t[key] or 0) + j
    end
  end
  local total = 0
  for k = 0, 1008 do
    total = (total * 7 + (t[k] or 0)) % 1000000007
  end
  print(total)
end

main()
