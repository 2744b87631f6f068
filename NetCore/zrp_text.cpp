/*
 * Implements the wire format and the file access that the protocol's ends share. A datagram is cut
 * down to one bracketed text and split into fields; build does the reverse for outgoing messages.
 * The remaining functions convert and check single fields, such as I/O words, or read and write
 * one JSON object. All are stateless.
 */
#include "NetCore/zrp_text.h"

#include "NetCore/publictools_2.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

#include <arpa/inet.h>

bool ZRP_Text::parse(const QByteArray& datagram, QString& body, QStringList& fields)
{
    const int zero = datagram.indexOf('\0');
    // Latin-1 maps each byte to one character, so arbitrary bytes cannot fail to decode here.
    QString text = QString::fromLatin1(zero < 0 ? datagram : datagram.left(zero));
    text.remove(QLatin1Char(' '));
    if (text.size() >= 2 && text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    // "<A;3>" is just long enough with its 5 characters.
    if (text.size() < 5 || !text.startsWith(QLatin1Char('<')) || !text.endsWith(QLatin1Char('>')))
        return false;
    const QString inner = text.mid(1, text.size() - 2);
    const QStringList parts = inner.split(QLatin1Char(';'));
    if (parts.size() < 2)
        return false;
    // The outputs are set only after every check has passed, so a refused datagram leaves the
    // caller's values as they were.
    body = inner;
    fields = parts;
    return true;
}

QString ZRP_Text::senderIp(const sockaddr_in& sender)
{
    return nint2string(sender.sin_addr.s_addr);
}

int ZRP_Text::senderPort(const sockaddr_in& sender)
{
    return ntohs(sender.sin_port);
}

int ZRP_Text::number(const QString& field)
{
    bool ok = false;
    const int n = field.toInt(&ok, 10);
    // A number too large for an int also fails the conversion and becomes 0.
    return ok ? n : 0;
}

QByteArray ZRP_Text::build(const QStringList& fields)
{
    return '<' + fields.join(QLatin1Char(';')).toUtf8() + '>';
}

QString ZRP_Text::wordText(int word)
{
    QString text(8, QLatin1Char('0'));
    for (int i = 0; i < 8; ++i) {
        // Word 5 (bits 0 and 2) becomes "10100000": the text reads from the lowest bit up, the
        // reverse of usual binary notation.
        if (word & (1 << i))
            text[i] = QLatin1Char('1');
    }
    return text;
}

int ZRP_Text::wordValue(const QString& text)
{
    quint32 value = 0;
    for (int i = 0; i < text.size() && i < 32; ++i) {
        const QChar c = text.at(i);
        // Digits are merged with OR, so overlapping bits do not carry: "31" gives 3 | 2 = 3. The
        // unsigned type keeps a shift into bit 31 well defined.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            value |= quint32(c.unicode() - '0') << i;
    }
    return int(value);
}

bool ZRP_Text::isWord(const QString& text)
{
    if (text.size() != 8)
        return false;
    for (const QChar c : text) {
        if (c != QLatin1Char('0') && c != QLatin1Char('1'))
            return false;
    }
    return true;
}

bool ZRP_Text::isIPv4(const QString& text)
{
    return isDottedQuad(text);
}

bool ZRP_Text::cellTextOf(const QString& body, const QString& prefix, QString& text)
{
    // The lazy "\S+?" stops at the first ";" it can; a greedy one would swallow most of the
    // configuration. With prefix "A;22;", the body "A;22;u;(M);();();()" yields "(M);();();()".
    const QRegularExpression pattern(QLatin1Char('^') + QRegularExpression::escape(prefix) +
                                     QStringLiteral("\\S+?;(.*)"));
    const QRegularExpressionMatch match = pattern.match(body);
    if (!match.hasMatch())
        return false;
    text = match.captured(1);
    return true;
}

bool ZRP_Text::readJsonObject(const QString& path, QJsonObject& object)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    object = QJsonDocument::fromJson(file.readAll()).object();
    return true;
}

bool ZRP_Text::writeJsonObject(const QString& path, const QJsonObject& object)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(object).toJson(QJsonDocument::Indented));
    // QSaveFile remembers a failed write, and commit then returns false without replacing the old
    // file, so this one result covers both steps.
    return file.commit();
}
