# Sorts a list of numbers with the built-in sort.
import sys


def main():
    n = int(sys.argv[1])
    seed = 12345
    lines = []
    for _ in range(n):
        seed = seed * 16807 % 2147483647
        lines.append(str(seed % 1000000))
    ordered = sorted(lines, key=int)
    print(f"{ordered[0]},{ordered[n // 2]},{ordered[n - 1]}")


main()
