#pragma once

#include <QList>
#include <QString>

// One line of the plan that fix --dry-run (and tag, edit) print as CSV.
struct PlanLine {
    QString File, Change, Field, Old, New;
};

// The lines of a printed plan, after its header, which the test expects to be there.
QList<PlanLine> ParsePlan(const QString& out);
