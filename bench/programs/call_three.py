# A function of three arguments called inside an expression.
import sys


def sum3(a, b, c):
    return a * c + b


def main():
    n = int(sys.argv[1])
    total = 0
    for i in range(1, n + 1):
        total = total + sum3(i, i % 7, 3)
    print(total)


main()
