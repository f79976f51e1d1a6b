# Builds a text of N lines, writes it, reads it back and counts it line by line.
import sys


def main():
    n = int(sys.argv[1])
    parts = []
    for i in range(1, n + 1):
        parts.append(f"行{i}: 値は{i * 3}です\n")
    with open("lines.txt", "w", encoding="cp932", newline="\r\n") as f:
        f.write("".join(parts))
    count = 0
    chars = 0
    with open("lines.txt", encoding="cp932") as f:
        for line in f:
            count += 1
            chars += len(line.rstrip("\n"))
    print(f"{count},{chars}")


main()
