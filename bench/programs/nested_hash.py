# Nested loops writing into a dictionary, read back.
import sys


def main():
    n = int(sys.argv[1])
    table = {}
    for i in range(1, n + 1):
        for j in range(1, 21):
            key = i * j % 1009
            table[key] = table.get(key, 0) + j
    total = 0
    for k in range(0, 1009):
        total = (total * 7 + table.get(k, 0)) % 1000000007
    print(total)


main()
