-- Counts words with a table as the counter.
local function main()
  local n = tonumber(arg[1])
  local words = {}
  for i = 1, n do
    words[#words + 1] = "語" .. i * 7 % 1000
  end
  local text = table.concat(words, " ") .. " "
  local counts, kinds = {}, 0
  for word in text:gmatch("[^ ]+") do
    if not counts[word] then kinds = kinds + 1 end
    counts[word] = (counts[word] or 0) + 1
  end
  print(kinds .. "," .. counts["語0"])
end

main()
