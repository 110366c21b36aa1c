#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

class QLabel;
class QWidget;

// The main window's own tips for its tool buttons: when the mouse rests on a
// button, its text shows beside it after half a second and goes after two
// seconds. Once a tip has gone by itself, moving within the same button shows
// nothing until the mouse has been over the toolbar's background or another
// button. Leaving the toolbar straight from a button changes nothing: a
// pending or shown tip runs its course.
//
// How the main window uses it:
//
//     m_tips = new ToolbarTooltips(toolbar, {newButton, openButton, saveButton},
//                                  {"Create a new flume  ", "Open an existing flume  ",
//                                   "Save the current flume  "}, this);
//     ...                                  // at the end of the window's load:
//     m_tips->setArmed(true);
//
// The object watches the toolbar and the buttons itself (mouse tracking is
// switched on for them): mouse moves over a button, moves and presses over the
// toolbar's background, and a press of a button (before its click handler)
// all reach it. hideToolTip() is the window's HideToolTip for any other caller.
//
// The buttons must be descendants of the toolbar; the tip is a child of the
// toolbar, placed in its coordinates.
class ToolbarTooltips : public QObject
{
    Q_OBJECT

public:
    ToolbarTooltips(QWidget *toolbar, const QList<QWidget *> &buttons, const QStringList &tags,
                    QObject *parent = nullptr);
    ~ToolbarTooltips() override;

    bool isArmed() const { return m_armed; }
    void setArmed(bool armed) { m_armed = armed; }
    int lastToolButton() const { return m_lastButton; }

    // The tip as shown, for tests and for the window's own checks.
    QLabel *tipLabel() const { return m_tip; }
    const QTimer &delayTimer() const { return m_delay; }  // 500 ms before a tip shows
    const QTimer &showTimer() const { return m_shown; }   // 2000 ms a tip stays

public slots:
    // The mouse moved over tool button `index`.
    void buttonMouseMove(int index);

    // Hides the tip, stops both timers and arms the next one.
    void hideToolTip();

    // What each timer does when it fires.
    void delayTimerFired();
    void showTimerFired();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeToolTip(int index);

    QWidget *m_toolbar;
    QList<QWidget *> m_buttons;
    QStringList m_tags;
    QLabel *m_tip;
    QLabel *m_phantom;   // sizes itself to a text: the width a tip needs
    QTimer m_delay;
    QTimer m_shown;
    bool m_armed = false;
    int m_lastButton = 0;
};
