/*
 * Keeps the active language number and emits it on every set, even when it is unchanged or outside
 * 1..count.
 */
#include "i18n/lang_dispatcher.h"

namespace i18n {

LangDispatcher::LangDispatcher(QStringList languageNames, QObject* parent)
    : QObject(parent), names_(std::move(languageNames)) {}

QString LangDispatcher::languageName(int language) const {
    return isValidLanguage(language) ? names_.at(language - 1) : QString();
}

void LangDispatcher::setActiveLanguage(int language) {
    active_ = language;
    emit activeLanguageChanged(language);
}

}  // namespace i18n
