# Cuts, finds, replaces and counts in a Japanese text.
import sys


def main():
    n = int(sys.argv[1])
    text = "日本語の文字列を切り出して探し置き換える練習です"
    total = 0
    for i in range(1, n + 1):
        start = i % 20
        part = text[start:start + 3]
        position = text.find(part) + 1
        replaced = text.replace(part, "＊")
        total = total + position + len(replaced)
    print(total)


main()
