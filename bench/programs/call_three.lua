-- A function of three arguments called inside an expression.
local function sum3(a, b, c)
  return a * c + b
end

local function main()
  local n = tonumber(arg[1])
  local total = 0
  for i = 1, n do
    total = total + sum3(i, i % 7, 3)
  end
  print(total)
end

main()
