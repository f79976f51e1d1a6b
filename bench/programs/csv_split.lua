-- Splits CSV lines at their commas and sums one column.
local function main()
  local n = tonumber(arg[1])
  local rows = {}
  for i = 1, n do
    rows[#rows + 1] = i .. ",品" .. i % 100 .. "," .. i * 7 % 13 .. "\n"
  end
  local text = table.concat(rows)
  local total = 0
  for line in text:gmatch("[^\n]+") do
    local cells = {}
    for cell in line:gmatch("[^,]+") do
      cells[#cells + 1] = cell
    end
    total = total + tonumber(cells[3])
  end
  print(total)
end

main()
