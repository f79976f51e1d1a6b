# Counts words with a dictionary as the counter.
import sys


def main():
    n = int(sys.argv[1])
    words = []
    for i in range(1, n + 1):
        words.append(f"語{i * 7 % 1000}")
    text = " ".join(words) + " "
    counts = {}
    for word in text.split(" "):
        if word != "":
            counts[word] = counts.get(word, 0) + 1
    print(f"{len(counts)},{counts['語0']}")


main()
