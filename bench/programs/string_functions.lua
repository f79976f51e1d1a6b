-- Cuts, finds, replaces and counts in a Japanese text.
local function mid(s, from, count)
  local first = utf8.offset(s, from)
  local last = utf8.offset(s, from + count)
  return s:sub(first, last - 1)
end

local function pos(s, part)
  local at = s:find(part, 1, true)
  if not at then
    return 0
  end
  return utf8.len(s, 1, at - 1) + 1
end

local function replace(s, from, to)
  local out, at = {}, 1
  while true do
    local i, j = s:find(from, at, true)
    if not i then
      break
    end
    out[#out + 1] = s:sub(at, i - 1)
    out[#out + 1] = to
    at = j + 1
  end
  out[#out + 1] = s:sub(at)
  return table.concat(out)
end

local function main()
  local n = tonumber(arg[1])
  local text = "日本語の文字列を切り出して探し置き換える練習です"
  local total = 0
  for i = 1, n do
    local part = mid(text, i % 20 + 1, 3)
    local position = pos(text, part)
    local replaced = replace(text, part, "＊")
    total = total + position + utf8.len(replaced)
  end
  print(total)
end

main()
