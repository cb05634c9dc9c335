// String localiser of the grid/editor component pack: the pack's built-in texts, replaced by
// one translation of a localisation file once activated.
//
// Localisation file: INI text in UTF-8 (a leading byte-order mark is skipped), a regular file of
// at most maxFileBytes. Every "[Name]" section is one translation, numbered from 0 in file order;
// its name, without the blanks around it, is the language's name, and a name seen again
// continues that translation. Each line "Identifier=Text" replaces the built-in text of that
// identifier; identifiers are those of builtInTexts(). Lines starting with ";" or "#" are
// comments, and ";" after a blank starts one at the end of a line. A key outside any section, a
// line without "=", a section line with text after its "]" or without a name, bytes that are not
// UTF-8 or a NUL byte, or a line over 197 bytes make the whole file invalid.
#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace i18n {

class Localizer {
public:
    // Identifier and built-in (English) text of every string the pack shows; empty until the
    // pack's library start-up has loaded them.
    static const QHash<QString, QString>& builtInTexts();
    static void loadBuiltInTexts();
    static void unloadBuiltInTexts();

    static constexpr qint64 maxFileBytes = 1024 * 1024;

    // Reads every translation of `path`, in time linear in its size. On failure nothing
    // changes and `error` (when given) names the file and says why, with the line if one is
    // wrong.
    bool loadFromFile(const QString& path, QString* error = nullptr);
    // The same over a file's content already in memory (at most maxFileBytes); `error` names
    // the line.
    bool loadFromBytes(QByteArrayView content, QString* error = nullptr);

    int translationCount() const { return static_cast<int>(translations_.size()); }
    QStringList translationNames() const;

    int languageIndex() const { return languageIndex_; }  // -1: none
    void setLanguageIndex(int index);

    bool active() const { return active_; }
    void setActive(bool active) { active_ = active; }

    // The text the pack shows for `id`: the current translation's when active and present,
    // the built-in one otherwise.
    QString text(const QString& id) const;

private:
    bool parse(QByteArrayView content, QString* error);

    struct Translation {
        QString name;
        QHash<QString, QString> texts;
    };
    std::vector<Translation> translations_;
    int languageIndex_ = -1;
    bool active_ = false;
};

}  // namespace i18n
