#include "i18n/localizer.h"

#include <ini.h>

#include <QFile>
#include <QList>
#include <QStringDecoder>
#include <algorithm>

namespace i18n {
namespace {

// Lines the INI reader of the system library handles without truncating them.
constexpr qsizetype maxLineBytes = 197;

struct ParseState {
    QHash<QString, QHash<QString, QString>> sections;
    QString badText;  // why the handler refused a line
};

bool decodeUtf8(const char* raw, QString& out) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    out = decoder(QByteArray(raw));
    return !decoder.hasError();
}

int onEntry(void* user, const char* section, const char* name, const char* value) {
    auto& state = *static_cast<ParseState*>(user);
    QString sectionName, key, text;
    if (!decodeUtf8(section, sectionName) || !decodeUtf8(name, key) || !decodeUtf8(value, text)) {
        state.badText = QStringLiteral("text is not UTF-8");
        return 0;
    }
    if (sectionName.isEmpty()) {
        state.badText = QStringLiteral("entry outside any [translation] section");
        return 0;
    }
    state.sections[sectionName].insert(key, text);
    return 1;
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
    loadedBuiltInTexts() = {};
}

void Localizer::loadBuiltInTexts() {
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return fail(QStringLiteral("cannot be opened"));
    const QByteArray content = file.readAll();

    // The INI reader keeps no empty sections and truncates long lines: collect the section
    // headers in file order and refuse over-long lines first.
    std::vector<QString> headers;
    const QList<QByteArray> lines = content.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].size() > maxLineBytes)
            return fail(
                QStringLiteral("line %1: longer than %2 bytes").arg(i + 1).arg(maxLineBytes));
        const QByteArray line = lines[i].trimmed();
        if (line.startsWith('[') && line.contains(']')) {
            const QString name = QString::fromUtf8(line.mid(1, line.indexOf(']') - 1)).trimmed();
            if (std::find(headers.begin(), headers.end(), name) == headers.end())
                headers.push_back(name);
        }
    }

    ParseState state;
    const int result = ini_parse_string(content.constData(), onEntry, &state);
    if (result != 0) {
        const QString why =
            state.badText.isEmpty() ? QStringLiteral("not a key=value entry") : state.badText;
        return fail(QStringLiteral("line %1: %2").arg(result).arg(why));
    }
    std::vector<Translation> translations;
    for (const QString& name : headers) translations.push_back({name, state.sections.value(name)});
    translations_ = std::move(translations);
    languageIndex_ = std::min(languageIndex_, translationCount() - 1);
    return true;
}

QStringList Localizer::translationNames() const {
    QStringList names;
    for (const Translation& t : translations_) names << t.name;
    return names;
}

void Localizer::setLanguageIndex(int index) {
    languageIndex_ = (index >= 0 && index < translationCount()) ? index : -1;
}

QString Localizer::text(const QString& id) const {
    if (active_ && languageIndex_ >= 0) {
        const auto& texts = translations_.at(static_cast<size_t>(languageIndex_)).texts;
        if (auto it = texts.find(id); it != texts.end()) return it.value();
    }
    return builtInTexts().value(id);
}

}  // namespace i18n
