-- Integrates 4/(1+x^2) from 0 to 1 by the midpoint rule.
local function main()
  local n = tonumber(arg[1])
  local width = 1 / n
  local total = 0.0
  for i = 1, n do
    local x = (i - 0.5) * width
    total = total + 4 / (1 + x * x)
  end
  print(math.floor(total * width * 100000000))
end

main()
