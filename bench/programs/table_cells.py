# Builds a CSV table as text and reads it back cell by cell.
import sys


def main():
    rows = int(sys.argv[1])
    lines = []
    for i in range(rows):
        cells = []
        for j in range(10):
            cells.append(str((i * j + i) % 10))
        lines.append(",".join(cells))
    text = "\n".join(lines) + "\n"
    table = [line.split(",") for line in text.splitlines()]
    total = 0
    for i in range(rows):
        for j in range(10):
            total = total + int(table[i][j])
    print(total)


main()
