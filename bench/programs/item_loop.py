# Walks a list of numbers, one item a round, for their sum and largest.
import sys


def main():
    n = int(sys.argv[1])
    items = []
    for i in range(1, n + 1):
        items.append(str(i * 7919 % 10007))
    total = 0
    largest = 0
    for item in items:
        value = int(item)
        total = total + value
        if value > largest:
            largest = value
    print(f"{total},{largest}")


main()
