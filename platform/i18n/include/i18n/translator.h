// Translator of one window: a table of texts per language for properties of its components
// (captions, hints), applied whenever its dispatcher switches to a valid language.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <vector>

#include "i18n/lang_dispatcher.h"

namespace i18n {

class Translator : public QObject {
    Q_OBJECT

public:
    // Starts in the dispatcher's language when valid, otherwise in language 1, the language
    // the window was designed in.
    Translator(LangDispatcher* dispatcher, QObject* parent);

    // Texts in language order (index 0 is language 1); a missing or empty text keeps the
    // design-time value.
    void add(QObject* target, const char* property, const QStringList& texts);

    int language() const { return language_; }
    void setLanguage(int language);

private:
    struct Entry {
        QPointer<QObject> target;
        QByteArray property;
        QStringList texts;
        QString designText;
    };
    void apply(const Entry& entry) const;

    std::vector<Entry> entries_;
    int language_ = 1;
    int languageCount_ = 1;
};

}  // namespace i18n
