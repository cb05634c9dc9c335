// Translation dispatcher: the numbered languages of the library and the active one, followed
// by every translator bound to it.
#pragma once

#include <QObject>
#include <QStringList>

namespace i18n {

class LangDispatcher : public QObject {
    Q_OBJECT

public:
    // Languages numbered from 1 in the order given; language 1 is active at creation.
    explicit LangDispatcher(QStringList languageNames, QObject* parent = nullptr);

    int languageCount() const { return static_cast<int>(names_.size()); }
    QString languageName(int language) const;  // empty outside 1..count
    bool isValidLanguage(int language) const {
        return language >= 1 && language <= languageCount();
    }

    int activeLanguage() const { return active_; }
    // Records any number; translators follow only a valid one.
    void setActiveLanguage(int language);

signals:
    void activeLanguageChanged(int language);

private:
    QStringList names_;
    int active_ = 1;
};

}  // namespace i18n
