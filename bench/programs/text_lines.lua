-- Builds a text of N lines, writes it, reads it back and counts it line by line.
local function main()
  local n = tonumber(arg[1])
  local parts = {}
  for i = 1, n do
    parts[#parts + 1] = "行" .. i .. ": 値は" .. i * 3 .. "です\r\n"
  end
  local f = assert(io.open("lines.txt", "wb"))
  f:write(table.concat(parts))
  f:close()
  local count, chars = 0, 0
  for line in io.lines("lines.txt") do
    line = line:gsub("\r$", "")
    count = count + 1
    chars = chars + utf8.len(line)
  end
  print(count .. "," .. chars)
end

main()
