#pragma once

#include <QDialog>

class QLineEdit;

namespace lng {

class Workbench;

// The user's own preferences, kept per user: the name the change history gives to this
// window's saves. It also shows which spelling dictionary each language has.
class PreferencesDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreferencesDialog(Workbench &bench, QWidget *parent = nullptr);

    QLineEdit *authorField() const { return m_author; }
    // Keeps what the fields hold and closes.
    void accept() override;

private:
    Workbench &m_bench;
    QLineEdit *m_author = nullptr;
};

} // namespace lng
