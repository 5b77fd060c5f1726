#include "store/Suporte.h"

#include <QChar>
#include <QStringList>

namespace zav {

namespace {

// The characters Windows-1252 puts at 0x80-0x9F; with the Latin-1 range they are every
// character the bank files and the user's text can hold.
constexpr char16_t kWindows1252Extra[] = {
    0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
    0x0160, 0x2039, 0x0152, 0x017D, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178,
};

bool inWindows1252(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return true;
    for (char16_t extra : kWindows1252Extra) {
        if (extra == c) return true;
    }
    return false;
}

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool allDigits(const QString& text) {
    for (QChar c : text) {
        if (!isAsciiDigit(c)) return false;
    }
    return !text.isEmpty();
}

// A date written day, month, year with '/', '-' or '.' between the parts; a two-digit year is
// read as 20yy, as the six-digit entry is.
QDate readDayMonthYear(const QString& text) {
    QString normalised = text.trimmed();
    normalised.replace(QLatin1Char('-'), QLatin1Char('/')).replace(QLatin1Char('.'), QLatin1Char('/'));
    const QStringList parts = normalised.split(QLatin1Char('/'));
    if (parts.size() != 3) return {};
    for (const QString& part : parts) {
        if (!allDigits(part)) return {};
    }
    if (parts[0].size() > 2 || parts[1].size() > 2) return {};
    int year = parts[2].toInt();
    if (parts[2].size() == 2) {
        year += 2000;
    } else if (parts[2].size() != 4) {
        return {};
    }
    return QDate(year, parts[1].toInt(), parts[0].toInt());
}

}  // namespace

void Filtra_Tecla(char16_t& key) {
    if (key == 34 || key == 39) {
        key = 0;
        return;
    }
    if (key == 13) return;  // the window's key filter moves the focus, then drops it
    const char16_t upper = QChar(key).toUpper().unicode();
    // A capital the files cannot hold (µ has the Greek Μ, ƒ the Ƒ) keeps the small form.
    if (upper != key && (inWindows1252(upper) || !inWindows1252(key))) key = upper;
}

void Filtra_Numero(char16_t& key) {
    if (key >= u'0' && key <= u'9') return;
    switch (key) {
    case 8:
    case 26:
    case 27:
    case u',':
    case u'-':
    case u'.':
        return;
    default:
        key = 0;
    }
}

QString Normaliza_Data(const QString& text, const QDate& today, QString* message) {
    QString shaped = text;
    if (text.size() == 6) {
        shaped = text.mid(0, 2) + QLatin1Char('/') + text.mid(2, 2) + QStringLiteral("/20") +
                 text.mid(4, 2);
    } else if (text.size() == 8 && allDigits(text)) {
        shaped = text.mid(0, 2) + QLatin1Char('/') + text.mid(2, 2) + QLatin1Char('/') +
                 text.mid(4, 4);
    }
    const QDate date = shaped.isEmpty() ? QDate() : readDayMonthYear(shaped);
    const QString format = QStringLiteral("dd/MM/yyyy");
    if (date.isValid()) {
        if (message) message->clear();
        return date.toString(format);
    }
    if (message) {
        *message = QStringLiteral("Data inválida ( ") + shaped +
                   QStringLiteral(" ), assimindo data de hoje.");
    }
    return today.toString(format);
}

bool Valida_Conta(const QString& account) {
    const qsizetype length = account.size();
    if (length != 7 && length != 9 && length != 10) return false;
    QString digits;
    if (length == 7) {
        digits = account;
    } else {
        for (QChar c : account) {
            if (isAsciiDigit(c)) digits.append(c);
        }
    }
    // Only a seven- or eight-digit account exists (the bank's field holds eight): a text whose
    // non-digits would count as zeros, or a longer or shorter number, is refused.
    if (!allDigits(digits) || (digits.size() != 7 && digits.size() != 8)) return false;
    if (digits.size() == 7) digits.prepend(QLatin1Char('0'));

    static constexpr int kWeights[] = {2, 1, 2, 1, 2, 1, 2};
    int sum = 0;
    for (qsizetype i = 0; i + 1 < digits.size(); ++i) {
        const int weight = i < 7 ? kWeights[i] : 0;
        int product = digits.at(i).digitValue() * weight;
        if (product > 9) product -= 9;
        sum += product;
    }
    const int check = sum % 10 == 0 ? 0 : 10 - sum % 10;
    return digits.back().digitValue() == check;
}

QString Formata_Conta(const QString& account) {
    if (account.size() == 7) {
        return account.mid(0, 1) + QLatin1Char('.') + account.mid(1, 3) + QLatin1Char('.') +
               account.mid(4, 3);
    }
    if (account.size() == 8) {
        return account.mid(0, 2) + QLatin1Char('.') + account.mid(2, 3) + QLatin1Char('.') +
               account.mid(5, 3);
    }
    return account;
}

QString Remove_Acentos(const QString& text) {
    // Decomposed input ("A" + combining tilde) is composed first, so it is treated as "Ã".
    QString result = text.normalized(QString::NormalizationForm_C);
    for (QChar& c : result) {
        const char16_t code = c.unicode();
        if (code >= 192 && code <= 197) {
            c = QLatin1Char('A');
        } else if (code == 199) {
            c = QLatin1Char('C');
        } else if (code >= 200 && code <= 203) {
            c = QLatin1Char('E');
        } else if (code >= 204 && code <= 207) {
            c = QLatin1Char('I');
        } else if (code == 209) {
            c = QLatin1Char('N');
        } else if (code >= 210 && code <= 214) {
            c = QLatin1Char('O');
        } else if (code >= 217 && code <= 220) {
            c = QLatin1Char('U');
        }
    }
    return result;
}

}  // namespace zav
