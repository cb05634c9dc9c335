/*
 * Builds and searches the structure of a report: its groups, rules, bands and the components
 * inside them. bands() fixes the order in which bands are visited, and findComponent() follows it
 * through forEachComponent(), so the first match in that order wins. Searches by name ignore case.
 */
#include "report/layout.h"

namespace report {

SubReport::SubReport(QString name)
    : Component(ComponentKind::SubReport, std::move(name)), child_(std::make_unique<Report>()) {
    child_->name = this->name;
}

SubReport::~SubReport() = default;

// The bands take their names from this->name because the parameter has been moved from, which
// needs name to be declared before them.
Group::Group(QString name, QString breakField)
    : name(std::move(name)),
      breakField(std::move(breakField)),
      header(BandKind::GroupHeader, this->name + QStringLiteral("Header")),
      footer(BandKind::GroupFooter, this->name + QStringLiteral("Footer")) {}

Report::Report(QString name) : name(std::move(name)) {}
Report::~Report() = default;

Group& Report::addGroup(const QString& name, const QString& breakField) {
    // Groups are held by pointer, so the returned reference stays valid when groups_ grows.
    groups_.push_back(std::make_unique<Group>(name, breakField));
    return *groups_.back();
}

Group* Report::group(const QString& name) const {
    for (const auto& g : groups_)
        if (g->name.compare(name, Qt::CaseInsensitive) == 0) return g.get();
    return nullptr;
}

Rule& Report::addRule(const QString& name, Band& band, std::function<void(Report&)> action) {
    rules_.push_back({name, &band, std::move(action)});
    return rules_.back();
}

std::vector<Band*> Report::bands() const {
    auto* self = const_cast<Report*>(this);
    std::vector<Band*> out{&self->pageHeader, &self->title};
    for (const auto& g : groups_) out.push_back(&g->header);
    out.push_back(&self->detail);
    // Footers run from the innermost group outwards: groups A and B give headers A, B and footers
    // B, A.
    for (auto it = groups_.rbegin(); it != groups_.rend(); ++it) out.push_back(&(*it)->footer);
    out.push_back(&self->summary);
    out.push_back(&self->pageFooter);
    return out;
}

void forEachComponent(const ComponentList& list, const std::function<void(Component&)>& f) {
    for (const auto& c : list.components()) {
        f(*c);
        if (c->kind() == ComponentKind::Region) forEachComponent(static_cast<Region&>(*c), f);
    }
}

Component* Report::findComponent(const QString& name) const {
    Component* found = nullptr;
    for (Band* band : bands()) {
        forEachComponent(*band, [&](Component& c) {
            // The walk cannot be stopped early, so the test of found keeps a later match from
            // replacing the first.
            if (!found && c.name.compare(name, Qt::CaseInsensitive) == 0) found = &c;
        });
        if (found) break;
    }
    return found;
}

QVariant Report::fieldValue(const QString& field) const {
    // A reader that is set replaces the pipeline altogether, even when it returns an invalid
    // value.
    if (fieldReader) return fieldReader(field);
    return pipeline ? pipeline->value(field) : QVariant();
}

double Report::bodyWidth() const {
    if (settings.columnWidth > 0) return settings.columnWidth;
    return settings.paperWidth - settings.margins.left - settings.margins.right;
}

}  // namespace report
