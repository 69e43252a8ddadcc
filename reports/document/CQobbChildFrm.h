#pragma once

#include "documents/DocFrame.h"

#include <QHash>

class CQoToolBar;
class QComboBox;

// The frame of a report window: "工具栏" (43214) with the report commands and "格式栏" (43306)
// with the format buttons and the font face, font size and zoom combo boxes (1070 to 1072),
// and the report's accelerator table. Its command tips are the report's own.
class CQobbChildFrm : public CQoDocFrame {
    Q_OBJECT
public:
    static constexpr int kResourceId = 304;
    static constexpr int kFontFaceCombo = 1070;
    static constexpr int kFontSizeCombo = 1071;
    static constexpr int kZoomCombo = 1072;

    explicit CQobbChildFrm(QWidget* parent = nullptr);

    CQoToolBar* ToolBar() const { return m_toolBar; }
    CQoToolBar* FormatBar() const { return m_formatBar; }
    // The combo box of 1070, 1071 or 1072; null for another id.
    QComboBox* Combo(int id) const;
    // Shows the toggles of both bars (modes, print modes, font attributes, alignments) pressed
    // or not, by command.
    void ShowPressedButtons(const QHash<int, bool>& pressed);

    // The tip of the command ("button\ndescription"); never hides a button.
    void GetCommandText(int commandId, int& hide, QString& text) override;
    bool IsCommandAvailable(int commandId) override;
    bool OnCommand(int commandId) override;
    bool UpdateCommandUi(QAction* action) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CQoToolBar* makeBar(const QString& title, int id, const QList<int>& commands);

    CQoToolBar* m_toolBar;
    CQoToolBar* m_formatBar;
    QComboBox* m_combos[3] = {};
    bool m_setUp = false;
};
