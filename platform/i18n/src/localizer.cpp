/*
 * Loads translations from INI text and looks up texts by identifier, falling back to the built-in
 * ones. loadFromFile() and loadFromBytes() both end in parse(), which builds new tables on the
 * side and puts them in place only when every line is valid. text() uses a translation only while
 * the localiser is active and a language index is set. The built-in table is shared by all
 * instances and is empty until loadBuiltInTexts() has run.
 */
#include "i18n/localizer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>

namespace i18n {
namespace {

// Longest line the file format allows, line ending not counted.
constexpr qsizetype maxLineBytes = 197;

// Length of the valid UTF-8 sequence at `p` (at most `n` bytes available), 0 when invalid:
// no overlong forms, no surrogates, nothing above U+10FFFF, no sequence cut short.
qsizetype utf8SequenceLength(const unsigned char* p, qsizetype n) {
    // Needs n >= 1, which the loop in checkText() ensures.
    const unsigned char lead = p[0];
    if (lead < 0x80) return 1;
    qsizetype length;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII characters.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // The narrowed ranges apply to the second byte alone: after 0xE0 and 0xF0 a lower one
        // would be an overlong form, after 0xED a higher one a surrogate, and after 0xF4 a higher
        // one lies above U+10FFFF.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The length is compared first, so p[1] is not read when the sequence is cut short.
    if (n < length || p[1] < low || p[1] > high) return 0;
    for (qsizetype i = 2; i < length; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF) return 0;
    return length;
}

// Why `line` is not UTF-8 text, empty when it is.
QString checkText(QByteArrayView line) {
    // Plain char may be signed, which would make bytes from 0x80 up negative and break the range
    // tests.
    const auto* p = reinterpret_cast<const unsigned char*>(line.data());
    for (qsizetype i = 0; i < line.size();) {
        // NUL is valid UTF-8, so it needs a test of its own.
        if (p[i] == 0) return QStringLiteral("holds a NUL byte");
        const qsizetype length = utf8SequenceLength(p + i, line.size() - i);
        if (length == 0) return QStringLiteral("text is not UTF-8");
        i += length;
    }
    return {};
}

QByteArrayView trimmed(QByteArrayView text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.isEmpty() && blank(text.front())) text = text.sliced(1);
    while (!text.isEmpty() && blank(text.back())) text.chop(1);
    return text;
}

// `text` up to a comment: ";" at its start or after a blank.
QByteArrayView withoutComment(QByteArrayView text) {
    // "a;b" is kept whole, while "a ;b" is cut to "a " and the caller trims the blank.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == ';' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t'))
            return text.first(i);
    return text;
}

// Reads at most `cap` bytes of a regular file; never blocks on a FIFO or a device.
bool readRegularFile(const QString& path, qint64 cap, QByteArray& content, QString& why) {
    // O_NONBLOCK keeps open() from waiting on a FIFO that has no writer. The type is checked
    // afterwards on the open descriptor, so the file checked is the file read.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why = QStringLiteral("cannot be opened");
        return false;
    }
    // Closes the descriptor on every return below.
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = QStringLiteral("not a regular file");
        return false;
    }
    if (info.st_size > cap) {
        why = QStringLiteral("larger than %1 bytes").arg(cap);
        return false;
    }
    // Read one byte beyond the cap so that a file grown since fstat is refused as well.
    content.resize(static_cast<qsizetype>(info.st_size) + 1);
    qsizetype filled = 0;
    // For an unchanged file of 100 bytes the buffer holds 101: the first read usually gives 100
    // and the next gives 0, which ends the loop.
    while (filled < content.size()) {
        const ssize_t got = ::read(fd, content.data() + filled, size_t(content.size() - filled));
        // A signal interrupted the read before any data came; this is no error, so it is tried
        // again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            why = QStringLiteral("cannot be read");
            return false;
        }
        if (got == 0) break;
        filled += got;
        if (filled > cap) {
            why = QStringLiteral("larger than %1 bytes").arg(cap);
            return false;
        }
        // The buffer is full only if the file has grown. Here filled is at least 1 and at most
        // cap, so the new size is larger than filled and the next read has room.
        if (filled == content.size()) content.resize(std::min<qsizetype>(filled * 2, cap + 1));
    }
    // Drops the part of the buffer that was never filled.
    content.truncate(filled);
    return true;
}

QHash<QString, QString>& loadedBuiltInTexts() {
    static QHash<QString, QString> texts;
    return texts;
}

}  // namespace

const QHash<QString, QString>& Localizer::builtInTexts() {
    return loadedBuiltInTexts();
}

void Localizer::unloadBuiltInTexts() {
    // Until the next load, text() gives an empty string for identifiers that no translation
    // supplies.
    loadedBuiltInTexts() = {};
}

void Localizer::loadBuiltInTexts() {
    // Replaces the whole table, so loading twice leaves the same texts.
    loadedBuiltInTexts() = {
        {QStringLiteral("ButtonOk"), QStringLiteral("OK")},
        {QStringLiteral("ButtonCancel"), QStringLiteral("Cancel")},
        {QStringLiteral("ButtonClose"), QStringLiteral("Close")},
        {QStringLiteral("DateToday"), QStringLiteral("Today")},
        {QStringLiteral("DateClear"), QStringLiteral("Clear")},
        {QStringLiteral("DateInvalid"), QStringLiteral("Invalid date")},
        {QStringLiteral("GridNoData"), QStringLiteral("<No data to display>")},
        {QStringLiteral("GridGroupByBox"),
         QStringLiteral("Drag a column header here to group by that column")},
        {QStringLiteral("GridFilterAll"), QStringLiteral("(All)")},
        {QStringLiteral("GridFilterCustom"), QStringLiteral("(Custom...)")},
        {QStringLiteral("GridSortAscending"), QStringLiteral("Sort Ascending")},
        {QStringLiteral("GridSortDescending"), QStringLiteral("Sort Descending")},
        {QStringLiteral("SummarySum"), QStringLiteral("SUM=")},
        {QStringLiteral("SummaryCount"), QStringLiteral("COUNT=")},
        {QStringLiteral("RadioGroupNone"), QStringLiteral("None")},
    };
}

bool Localizer::loadFromFile(const QString& path, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = QStringLiteral("%1: %2").arg(path, why);
        return false;
    };
    QByteArray content;
    QString why;
    if (!readRegularFile(path, maxFileBytes, content, why)) return fail(why);
    return parse(content, error ? &why : nullptr) ? true : fail(why);
}

bool Localizer::loadFromBytes(QByteArrayView content, QString* error) {
    if (content.size() > maxFileBytes) {
        if (error) *error = QStringLiteral("larger than %1 bytes").arg(maxFileBytes);
        return false;
    }
    return parse(content, error);
}

bool Localizer::parse(QByteArrayView content, QString* error) {
    auto fail = [&](qsizetype lineNumber, const QString& why) {
        if (error) *error = QStringLiteral("line %1: %2").arg(lineNumber).arg(why);
        return false;
    };
    // Removed before the lines are split; otherwise a "[" at the very start would not be the first
    // character of its line.
    if (content.startsWith("\xEF\xBB\xBF")) content = content.sliced(3);

    // One pass over the lines; a section seen again continues its translation.
    std::vector<Translation> translations;
    QHash<QString, size_t> indexByName;
    constexpr size_t none = size_t(-1);
    // An index rather than a pointer, because push_back() may move the translations.
    size_t current = none;  // index of the section the entries go to
    qsizetype lineNumber = 0;
    while (!content.isEmpty()) {
        ++lineNumber;
        // The last line may lack its line feed, and a line feed at the end of the file does not
        // start another line.
        const qsizetype end = content.indexOf('\n');
        QByteArrayView line = end < 0 ? content : content.first(end);
        content = end < 0 ? QByteArrayView() : content.sliced(end + 1);
        // Removed before the length is measured, so the limit is the same for both styles of line
        // ending.
        if (line.endsWith('\r')) line.chop(1);

        if (line.size() > maxLineBytes)
            return fail(lineNumber, QStringLiteral("longer than %1 bytes").arg(maxLineBytes));
        // Checked before any decoding, since fromUtf8() would silently put replacement characters
        // in place of bad bytes. Comment lines have to pass this and the length test too.
        if (const QString bad = checkText(line); !bad.isEmpty()) return fail(lineNumber, bad);
        line = trimmed(line);
        if (line.isEmpty() || line.front() == ';' || line.front() == '#') continue;

        if (line.front() == '[') {
            // The first "]" ends the name; only blanks or a comment may follow it.
            const qsizetype close = line.indexOf(']');
            if (close < 0) return fail(lineNumber, QStringLiteral("section without ']'"));
            if (!trimmed(withoutComment(line.sliced(close + 1))).isEmpty())
                return fail(lineNumber, QStringLiteral("text after the section's ']'"));
            // In "[ Deutsch ]" the bracket is at 10, so 9 bytes are taken from position 1 and
            // trimmed to "Deutsch". Names are compared with case.
            const QString name = QString::fromUtf8(trimmed(line.sliced(1, close - 1)));
            if (name.isEmpty()) return fail(lineNumber, QStringLiteral("section without a name"));
            auto it = indexByName.constFind(name);
            if (it == indexByName.constEnd()) {
                // The size before push_back() is the index the new translation will get.
                it = indexByName.insert(name, translations.size());
                translations.push_back({name, {}});
            }
            current = it.value();
            continue;
        }

        const QByteArrayView entry = withoutComment(line);
        // The first "=" separates, so "SummarySum=SUM=" keeps the text "SUM=". The comment is
        // already cut off, so an "=" inside it does not count.
        const qsizetype equals = entry.indexOf('=');
        if (equals < 0) return fail(lineNumber, QStringLiteral("not a key=value entry"));
        if (current == none)
            return fail(lineNumber, QStringLiteral("entry outside any [translation] section"));
        // An identifier repeated within a translation takes its last text.
        translations[current].texts.insert(QString::fromUtf8(trimmed(entry.first(equals))),
                                           QString::fromUtf8(trimmed(entry.sliced(equals + 1))));
    }
    translations_ = std::move(translations);
    // The chosen index is kept by number, not by name, and lowered if the new file has fewer
    // translations: index 4 becomes 1 with two of them and -1 with none.
    languageIndex_ = std::min(languageIndex_, translationCount() - 1);
    return true;
}

QStringList Localizer::translationNames() const {
    QStringList names;
    for (const Translation& t : translations_) names << t.name;
    return names;
}

void Localizer::setLanguageIndex(int index) {
    // An index out of range selects no translation, so text() goes back to the built-in texts.
    languageIndex_ = (index >= 0 && index < translationCount()) ? index : -1;
}

QString Localizer::text(const QString& id) const {
    if (active_ && languageIndex_ >= 0) {
        const auto& texts = translations_.at(static_cast<size_t>(languageIndex_)).texts;
        // An entry with an empty text counts as present and hides the built-in one.
        if (auto it = texts.find(id); it != texts.end()) return it.value();
    }
    // An identifier unknown here as well gives an empty string.
    return builtInTexts().value(id);
}

}  // namespace i18n
