/*
 * Keeps registered object properties in the active language, applying each entry when added and
 * all of them again when the dispatcher reports a language in range.
 */
#include "i18n/translator.h"

#include <QVariant>

namespace i18n {

Translator::Translator(LangDispatcher* dispatcher, QObject* parent) : QObject(parent) {
    if (!dispatcher) return;
    languageCount_ = dispatcher->languageCount();
    if (dispatcher->isValidLanguage(dispatcher->activeLanguage()))
        language_ = dispatcher->activeLanguage();
    connect(dispatcher, &LangDispatcher::activeLanguageChanged, this, [this](int language) {
        if (language >= 1 && language <= languageCount_) setLanguage(language);
    });
}

void Translator::add(QObject* target, const char* property, const QStringList& texts) {
    // The property's current value must be read before apply overwrites it, as it is the fallback
    // text.
    Entry entry{target, property, texts, target->property(property).toString()};
    apply(entry);
    entries_.push_back(std::move(entry));
}

void Translator::setLanguage(int language) {
    language_ = language;
    for (const Entry& entry : entries_) apply(entry);
}

void Translator::apply(const Entry& entry) const {
    if (!entry.target) return;
    // Languages count from 1, so language 2 reads texts[1]; a missing or empty text falls back to
    // designText.
    const qsizetype index = language_ - 1;
    const QString text =
        index >= 0 && index < entry.texts.size() && !entry.texts.at(index).isEmpty()
            ? entry.texts.at(index)
            : entry.designText;
    entry.target->setProperty(entry.property.constData(), text);
}

}  // namespace i18n
