// TF_Preview: the modal window in which a generated report is looked at page by page before it
// is printed. It drives the report engine's page viewer directly: toolbar (close, print, page
// navigation, zoom), status line and a context menu whose shortcuts work anywhere in it. The
// report is generated when the page field first takes the focus, as the window opens.
#pragma once

#include <QPointer>
#include <QString>
#include <exception>

#include "ui/form.h"

class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QAction;
class QToolButton;
class TNumEdit;

namespace report {
class PageViewer;
class Report;
}  // namespace report

class TF_Preview : public ui::Form {
    Q_OBJECT

public:
    explicit TF_Preview(QWidget* parent = nullptr);
    ~TF_Preview() override;

    // Attaches `Report` to the viewer, shows the window modally and returns once it is closed.
    void Execute(report::Report* Report);
    // The same for a report archive saved earlier: its pages need no generation. Throws
    // report::Error when the archive cannot be read.
    void ExecuteArchive(const QString& path);

    // True once the report has been generated into the viewer during the current showing.
    bool Executed = false;

    QFrame* ToolBar1;
    QToolButton* B_Sair;
    QToolButton* B_Imprime;
    QFrame* ToolButton7;
    QFrame* Panel2;
    QLabel* Label2;
    QToolButton* SpeedButton3;
    QToolButton* SpeedButton4;
    TNumEdit* NumEdit1;
    QToolButton* SpeedButton5;
    QToolButton* SpeedButton6;
    QFrame* Panel3;
    QLabel* Label3;
    QComboBox* AdrockComboBox1;
    report::PageViewer* ppViewer1;
    QFrame* Panel1;
    QLabel* L_Status;

    QMenu* PopupMenu1;
    QAction* Imprime1;
    QAction* Irparapgina1;
    QAction* Zoom1;
    QAction* Sair1;

    void FormShow();
    void NumEdit1Enter();
    void NumEdit1Exit();
    void NumEdit1KeyDown(int key, Qt::KeyboardModifiers shift);
    void ppViewer1PageChange();
    void ppViewer1StatusChange();
    void AdrockComboBox1Change();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void B_ImprimeClick();
    void B_SairClick();
    void Imprime1Click();
    void Irparapgina1Click();
    void Zoom1Click();
    void Sair1Click();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // An error of the generation, raised by Execute once the window has closed.
    std::exception_ptr generationError_;
    bool generationOnStack_ = false;
    bool deleteWhenGenerated_ = false;
};

extern QPointer<TF_Preview> F_Preview;
