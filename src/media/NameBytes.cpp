// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/NameBytes.h"

#include "core/NativePath.h"
#include "media/FolderScan.h"

#include <QStringList>

#include <algorithm>

namespace quorvid {

namespace {

// Matches file names as raw bytes and builds byte keys for sorting them, so that a plain ASCII
// name needs no conversion to text. NamePattern sorts its ASCII parts by shape and last character
// when constructed; matches() then tries only the parts that could fit the name's last byte. Other
// names go through shownNameOf() to the text matcher. The key functions fold case as well, and
// their keys are meant for bytewise comparison.
char foldedAscii(char c)
{
    // The unsigned cast makes one comparison check both bounds: 'C' gives 2 and is folded, while
    // '@' wraps round to 255 and stays.
    return static_cast<unsigned char>(c - 'A') < 26 ? static_cast<char>(c + ('a' - 'A')) : c;
}

bool isAsciiText(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// `name` (at least text.size() bytes) against a folded pattern without "*".
bool sameFolded(const char *name, const std::string &text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '?' && text[i] != foldedAscii(name[i]))
            return false;
    }
    return true;
}

// wildcardMatch() on bytes, the name folded as it is read.
bool wildcardBytes(const std::string &pattern, QByteArrayView name)
{
    return wildcardMatchUnits(pattern, name.size(), [name](qsizetype i) { return foldedAscii(name[i]); });
}

// One folded code unit of the key as one byte (ASCII, never zero in a
// name) or as three (0x80 + its top four bits, then two bytes of six bits
// each above 0x40): memcmp() then orders the bytes as the units, and no
// unit's bytes begin another's.
void appendKeyUnit(std::string &key, char16_t unit)
{
    if (unit < 0x80) {
        key += static_cast<char>(unit);
        return;
    }
    // U+3042 becomes 0x83 0x41 0x42. The first byte is at least 0x80, so such a unit sorts after
    // all ASCII ones.
    key += static_cast<char>(0x80 + (unit >> 12));
    key += static_cast<char>(0x40 + ((unit >> 6) & 0x3F));
    key += static_cast<char>(0x40 + (unit & 0x3F));
}

} // namespace

bool isAsciiName(QByteArrayView name)
{
    // The bytes are OR-ed together, so the top bit ends up set if a single byte has it. An empty
    // name counts as ASCII.
    unsigned char seen = 0;
    for (const char c : name)
        seen |= static_cast<unsigned char>(c);
    return seen < 0x80;
}

QString shownNameOf(QByteArrayView name, QString *held)
{
    bool foreign = false;
    QString text = pathFromNative(name, &foreign);
    // Taken before `text` is moved into `held` below, as the move may leave it empty.
    QString shown = foreign ? shownPath(text) : text;
    if (held)
        *held = std::move(text);
    return shown;
}

NamePattern::NamePattern(const QString &patterns) : text_(patterns)
{
    for (const QString &folded : text_.parts()) {
        // A part with a non-ASCII character cannot match an all-ASCII name. It is left out here
        // but stays in text_ for the other names.
        if (!isAsciiText(folded))
            continue;
        const std::string text = folded.toStdString();
        const size_t firstStar = text.find('*');
        const size_t firstOther = text.find_first_not_of('*');
        const size_t lastOther = text.find_last_not_of('*');
        Part part{Kind::Wildcard, text, {}};
        // Tested first, since as an ordinary wildcard it would demand a dot. Of the other shapes,
        // "**" is Stars, "a?c" Whole, "*.mpg" Ending with ".mpg", "ab*" Beginning with "ab", and
        // "*a*" or "a*b" stays Wildcard.
        if (text == "*.*")
            part.kind = Kind::AnyName;
        else if (firstOther == std::string::npos)
            part.kind = Kind::Stars;
        else if (firstStar == std::string::npos)
            part = {Kind::Whole, text, text};
        else if (text.find('*', firstOther) == std::string::npos)
            part = {Kind::Ending, text, text.substr(firstOther)};
        else if (firstStar > lastOther)
            part = {Kind::Beginning, text, text.substr(0, firstStar)};
        ascii_.push_back(std::move(part));
    }
    const auto lastOf = [](const Part &part) {
        const char last = part.folded.back();
        return last == '*' || last == '?' ? -1 : static_cast<int>(static_cast<unsigned char>(last));
    };
    // Sorting puts the parts without a fixed last character (-1) first and those sharing one side
    // by side, so a begin and an end describe each group. "*.avi;*.mpg;a*" becomes "a*", "*.mpg",
    // "*.avi": openEnded_ is 1, 'g' has the range 1 to 2 and 'i' 2 to 3.
    std::stable_sort(ascii_.begin(), ascii_.end(),
                     [&lastOf](const Part &a, const Part &b) { return lastOf(a) < lastOf(b); });
    for (size_t i = 0; i < ascii_.size(); ++i) {
        const int last = lastOf(ascii_[i]);
        if (last < 0) {
            openEnded_ = i + 1;
            continue;
        }
        Range &range = endingIn_[static_cast<size_t>(last)];
        if (range.begin == range.end)
            range.begin = static_cast<quint32>(i);
        range.end = static_cast<quint32>(i + 1);
    }
}

bool NamePattern::matches(QByteArrayView name) const
{
    return isAsciiName(name) ? matchesAscii(name) : matchesShown(shownNameOf(name));
}

bool NamePattern::partMatches(const Part &part, QByteArrayView name)
{
    const size_t size = static_cast<size_t>(name.size());
    const size_t length = part.literal.size();
    switch (part.kind) {
    case Kind::AnyName:
    case Kind::Stars:
        return true;
    case Kind::Whole:
        return size == length && sameFolded(name.data(), part.literal);
    case Kind::Ending:
        // The length is checked first, or the start of the comparison would lie before the name.
        return size >= length && sameFolded(name.data() + (size - length), part.literal);
    case Kind::Beginning:
        return size >= length && sameFolded(name.data(), part.literal);
    case Kind::Wildcard:
        return wildcardBytes(part.folded, name);
    }
    return false;
}

bool NamePattern::matchesAscii(QByteArrayView name) const
{
    // The matcher compares for equality before it treats "*" as a wildcard, so a "*" in the name
    // can use up the pattern's. The shortcuts don't reproduce that, so such names take the full
    // match for each part but "*.*".
    if (name.contains('*')) {
        for (const Part &part : ascii_) {
            if (part.kind == Kind::AnyName || wildcardBytes(part.folded, name))
                return true;
        }
        return false;
    }
    for (size_t i = 0; i < openEnded_; ++i) {
        if (partMatches(ascii_[i], name))
            return true;
    }
    // The parts left all need a last character, and back() must not be called on an empty name.
    if (name.isEmpty())
        return false;
    const Range range = endingIn_[static_cast<unsigned char>(foldedAscii(name.back())) & 0x7F];
    for (size_t i = range.begin; i < range.end; ++i) {
        if (partMatches(ascii_[i], name))
            return true;
    }
    return false;
}

void appendAsciiOrderKey(std::string &key, QByteArrayView asciiName)
{
    // The key is extended, so what the caller already put in it stays in front.
    const size_t at = key.size();
    key.resize(at + static_cast<size_t>(asciiName.size()));
    for (qsizetype i = 0; i < asciiName.size(); ++i)
        key[at + static_cast<size_t>(i)] = foldedAscii(asciiName[i]);
}

void appendShownOrderKey(std::string &key, const QString &shown)
{
    // ASCII units come out as single bytes here too, the same form appendAsciiOrderKey() writes,
    // so keys from both can be compared with each other.
    forEachFoldedUnit(shown, [&key](char16_t unit) { appendKeyUnit(key, unit); });
}

} // namespace quorvid
