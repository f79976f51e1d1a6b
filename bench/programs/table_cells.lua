-- Builds a CSV table as text and reads it back cell by cell.
local function main()
  local rows = tonumber(arg[1])
  local lines = {}
  for i = 0, rows - 1 do
    local cells = {}
    for j = 0, 9 do
      cells[#cells + 1] = (i * j + i) % 10
    end
    lines[#lines + 1] = table.concat(cells, ",")
  end
  local text = table.concat(lines, "\n") .. "\n"
  local grid = {}
  for line in text:gmatch("[^\n]+") do
    local row = {}
    for cell in line:gmatch("[^,]+") do
      row[#row + 1] = cell
    end
    grid[#grid + 1] = row
  end
  local total = 0
  for i = 1, rows do
    for j = 1, 10 do
      total = total + tonumber(grid[i][j])
    end
  end
  print(total)
end

main()
