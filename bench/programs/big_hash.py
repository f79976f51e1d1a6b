# A large dictionary: keys and values written, then read back.
import sys


def main():
    n = int(sys.argv[1])
    table = {}
    for i in range(1, n + 1):
        table[f"鍵{i}"] = i % 1000
    total = 0
    for i in range(1, n + 1):
        total = total + table[f"鍵{i}"]
    print(total)


main()
