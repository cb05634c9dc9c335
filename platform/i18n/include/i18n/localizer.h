// String localiser of the grid/editor component pack: the pack's built-in texts, replaced by
// one translation of a localisation file once activated.
//
// Localisation file: INI text in UTF-8. Every section is one translation, numbered from 0 in
// file order; its name is the language's name. Each line "Identifier=Text" replaces the built-in
// text of that identifier; identifiers are those of builtInTexts(). Lines starting with ";" or
// "#" are comments. A key outside any section, a line without "=" or text that is not UTF-8
// makes the whole file invalid.
#pragma once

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

    // Reads every translation of `path`. On failure nothing changes and `error` (when given)
    // says which line is wrong.
    bool loadFromFile(const QString& path, QString* error = nullptr);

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
    struct Translation {
        QString name;
        QHash<QString, QString> texts;
    };
    std::vector<Translation> translations_;
    int languageIndex_ = -1;
    bool active_ = false;
};

}  // namespace i18n
