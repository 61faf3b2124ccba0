#include "random_string.h"

#include <QRandomGenerator>

namespace zarvo {

QString zarvoGetRandomString(int n)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static constexpr int kAlphabetSize = int(sizeof(kAlphabet) - 1);
    QString text;
    text.reserve(std::max(n, 0));
    for (int i = 0; i < n; ++i)
        text.append(QLatin1Char(kAlphabet[QRandomGenerator::global()->bounded(kAlphabetSize)]));
    return text;
}

}  // namespace zarvo
