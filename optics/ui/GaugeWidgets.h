#pragma once

#include "optics/model/GaugeSweep.h"

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QTimer;

namespace kovira {

// The program's clock for gauges: one 10 ms timer.
class TimerTickSource : public optics::TickSource {
public:
    TimerTickSource();
    ~TimerTickSource() override;
    void start(std::function<void()> onTick) override;
    void stop() override;
    bool active() const override;

private:
    std::unique_ptr<QTimer> m_timer;
    std::function<void()> m_onTick;
};

// Two half-circle dials from 0 to 180 (right and left eye), 13 ticks each, with a needle
// and a three-digit counter under each.
class AxisGauge : public QWidget {
    Q_OBJECT
public:
    explicit AxisGauge(QWidget *parent = nullptr);
    void setNeedles(double right, double left, const QString &rightCounter, const QString &leftCounter);
    double needle(int side) const { return m_value[side]; }
    QString counter(int side) const { return m_counter[side]; }
    QSize sizeHint() const override { return {420, 200}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    double m_value[2] = {0, 0};
    QString m_counter[2] = {QStringLiteral("0"), QStringLiteral("0")};
};

// A PD bar the user cannot move: -40 to 0 (right eye) or 0 to 40 (left), a tick every 10.
class PdBar : public QWidget {
    Q_OBJECT
public:
    PdBar(bool right, QWidget *parent = nullptr);
    void setPosition(double position);
    double position() const { return m_position; }
    QSize sizeHint() const override { return {200, 36}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_right;
    double m_position = 0;
};

// A gauge page of the prescription form: the axis gauge and, but for contact lenses, the two
// PD bars with "Δ.Ο." / "Α.Ο." and their read-only indicators. open() starts the sweep on
// the page's clock; opening again restarts it from 0.
class GaugePage : public QWidget {
    Q_OBJECT
public:
    GaugePage(const QString &prefix, bool contactLenses, QWidget *parent = nullptr);
    ~GaugePage() override;

    void open(const optics::GaugeValues &values);
    // A test's clock in place of the timer.
    void setTickSource(std::unique_ptr<optics::TickSource> source);
    optics::TickSource &tickSource() const { return *m_clock; }
    const optics::GaugeSweep &sweep() const { return m_sweep; }

    AxisGauge *gauge() const { return m_gauge; }
    PdBar *bar(int side) const { return m_bars[side]; }
    QLineEdit *indicator(int side) const { return m_indicators[side]; }

private:
    void tick();
    void display();

    bool m_contactLenses;
    optics::GaugeSweep m_sweep;
    std::unique_ptr<optics::TickSource> m_clock;
    AxisGauge *m_gauge = nullptr;
    PdBar *m_bars[2] = {};
    QLineEdit *m_indicators[2] = {};
};

} // namespace kovira
