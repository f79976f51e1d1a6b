-- A large table: keys and values written, then read back.
local function main()
  local n = tonumber(arg[1])
  local t = {}
  for i = 1, n do
    t["鍵" .. i] = i % 1000
  end
  local total = 0
  for i = 1, n do
    total = total + t["鍵" .. i]
  end
  print(total)
end

main()
