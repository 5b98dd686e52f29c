// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Folder entry names as the system gives them, bytes, matched against the
// file-type patterns and put in the browser's order without being decoded
// when they are plain ASCII, as nearly every name is: the folder search
// goes through a million of them. A name holding any other byte is decoded
// and taken as the browser takes it, as shown (a name that is not UTF-8 is
// read as CP932), so a name gives the same answers either way.

#include "media/MediaKind.h"

#include <QByteArrayView>
#include <QString>

#include <array>
#include <string>
#include <vector>

namespace quorvid {

// Whether every byte of the name is ASCII (below 0x80).
bool isAsciiName(QByteArrayView name);

// What a name of any bytes is shown as: its text when it is UTF-8, its
// CP932 reading otherwise. `held`, when given, receives the name as the
// program holds it (pathFromNative()).
QString shownNameOf(QByteArrayView name, QString *held = nullptr);

// A WildcardPattern that takes names as bytes. Every name gets the answer
// WildcardPattern::matches() gives for what the name is shown as.
class NamePattern {
public:
    explicit NamePattern(const QString &patterns = QString());

    bool matches(QByteArrayView name) const;
    // The same for a name of ASCII bytes only (isAsciiName()), on the bytes.
    bool matchesAscii(QByteArrayView name) const;
    // The same for any other name, given what it is shown as.
    bool matchesShown(const QString &shown) const { return text_.matches(shown); }

private:
    // A pattern that holds no "*" but at its ends is compared in one pass,
    // unless the name holds a "*": the text matcher takes that one for the
    // pattern's own "*" where they meet, and such a name goes through the
    // same steps as there.
    enum class Kind : unsigned char {
        AnyName,   // "*.*"
        Stars,     // "*" alone, once or more
        Whole,     // no "*": the name's length and every byte
        Ending,    // "*" then no "*": the name's last bytes
        Beginning, // no "*" then "*": the name's first bytes
        Wildcard,  // anything else
    };
    struct Part {
        Kind kind;
        std::string folded;   // the whole pattern, folded
        std::string literal;  // of Whole, Ending and Beginning: the part without "*"
    };

    static bool partMatches(const Part &part, QByteArrayView name);

    WildcardPattern text_;
    // The patterns that are ASCII once folded. One holding anything else
    // matches no ASCII name: none of its characters folds to ASCII. First
    // those that end in "*" or "?", then the others by their last
    // character, which a name's last byte, folded, must be.
    std::vector<Part> ascii_;
    size_t openEnded_ = 0;
    struct Range {
        quint32 begin = 0;
        quint32 end = 0;
    };
    std::array<Range, 128> endingIn_{}; // the patterns of ascii_ ending in each character
};

// The key of the browser's order (browserNameLess(): case folded one
// character at a time, of what the name is shown as), appended to `key` as
// bytes that compare with memcmp() as the folded text compares code unit by
// code unit. A key holds no zero byte. Names with equal keys are ordered by
// their held text (the case-sensitive step), which the key does not tell.
void appendAsciiOrderKey(std::string &key, QByteArrayView asciiName);
void appendShownOrderKey(std::string &key, const QString &shown);

} // namespace quorvid
