#pragma once

// A column chart of one figure per label, one colour per column, the value written above
// each column ("##,#0.00"), under a title.
#include "core/types/Money.h"

#include <QList>
#include <QPair>
#include <QWidget>

namespace kovira {

class BarChart : public QWidget {
    Q_OBJECT
public:
    explicit BarChart(QWidget *parent = nullptr);
    void setTitle(const QString &title);
    QString title() const { return m_title; }
    void setValues(const QList<QPair<QString, Money>> &values);
    const QList<QPair<QString, Money>> &values() const { return m_values; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QList<QPair<QString, Money>> m_values;
};

} // namespace kovira
