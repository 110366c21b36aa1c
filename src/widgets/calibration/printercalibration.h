#pragma once

#include "core/appsettings.h"
#include "render/testpage.h"

#include <QDialog>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class MainWindow;
class NumericField;
class QComboBox;
class QPlainTextEdit;
class QLabel;
class QPushButton;

// What the calibration dialog needs of the program's printer.
struct PrinterCalibrationHooks
{
    std::function<QString()> printerName;
    std::function<void()> changePrinter;
    // Prints the test page; nothing when the user cancelled on the way (the
    // file dialog of a PDF printer).
    std::function<std::optional<TestPageOutcome>(QWidget *parent, TestLineUnit unit)> printTestPage;
};

// The main window's printer.
PrinterCalibrationHooks MainWindowPrinterHooks(MainWindow &main);

// The named printer calibrations: choose the one in force, rename them, type a
// ratio or measure one from a printed test line. Works on a copy of the
// calibrations in AppSettings and hands it back on OK only; nothing is
// written to the settings store here.
class PrnCalForm : public QDialog
{
    Q_OBJECT

public:
    explicit PrnCalForm(PrinterCalibrationHooks hooks, QWidget *parent = nullptr);

    // The unit the test line is printed and measured in: the one the user
    // picked, at first the locale's.
    TestLineUnit measuringUnit() const;

    int editChoice() const { return m_editChoice; }
    QString editName(int i) const { return m_editNames.value(i); }
    float editRatio(int i) const { return m_editRatios.at(size_t(i)); }

    // What a close from the window's close box does: commits the edits, and
    // true when the window may close (nothing changed, or the user agreed to
    // discard the changes).
    bool userCloseRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill();
    void select(int index);
    void commitRatio();
    void commitTypedRatio();
    void commitName();
    void calibrate();
    void accept() override;
    void reject() override;
    bool changed() const;

    PrinterCalibrationHooks m_hooks;
    QLabel *m_printerLabel = nullptr;
    QComboBox *m_names = nullptr;
    QPlainTextEdit *m_instructions = nullptr;
    int m_ruleLength = 0;  // of the rules in the instructions as shown
    NumericField *m_ratio = nullptr;
    QComboBox *m_unit = nullptr;  // what the user measures the test line in
    QPushButton *m_save = nullptr;

    QStringList m_editNames;
    std::array<float, PrinterCalCount> m_editRatios{};
    int m_editChoice = 0;
    float m_lastGoodRatio = 1;
};
