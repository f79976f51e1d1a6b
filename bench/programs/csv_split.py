# Splits CSV lines at their commas and sums one column.
import sys


def main():
    n = int(sys.argv[1])
    rows = []
    for i in range(1, n + 1):
        rows.append(f"{i},品{i % 100},{i * 7 % 13}\n")
    text = "".join(rows)
    total = 0
    for line in text.splitlines():
        cells = line.split(",")
        total = total + int(cells[2])
    print(total)


main()
