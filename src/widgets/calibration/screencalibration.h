#pragma once

#include <QDialog>

class QPushButton;
class QWidget;
class SettingsStore;

// The screen text-size calibration: the user picks the font size at which a
// digit "8" just fills a blue box, and the preview sizes its label text by it.
// Printed output does not depend on it.
class CalibrateForm : public QDialog
{
    Q_OBJECT

public:
    // OK writes the chosen size to store at once.
    explicit CalibrateForm(SettingsStore &store, QWidget *parent = nullptr);

    // The size being tried, in points.
    qint16 trialTextSize() const { return m_trialTextSize; }

    // What a close from the window's close box does: true when the window may
    // close (nothing changed, or the user agreed to discard the change).
    bool userCloseRequested();

    // The smallest size the sample can still be drawn at.
    static constexpr qint16 SmallestTextSize = 1;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void changeSize(int step);
    void accept() override;

    SettingsStore &m_store;
    QWidget *m_sample = nullptr;
    qint16 m_trialTextSize = 0;
};
