#pragma once

#include "views/AppFormView.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class CVrlCardDoc;
class QPainter;

// What the two card views share: the overlay and printing flags, the update that lays the card
// out in the window, the drawing, and the print, preview, page setup and Save As commands.
class CVrlCardViewCore {
public:
    CVrlCardViewCore(QWidget* view, CVrlCardDoc* doc, bool queriesRows);

    CVrlCardDoc* Doc() const { return m_doc; }
    // The first update: no overlay, the card prepared from the stored settings.
    void FirstUpdate();
    // Every update: the settings again, the window's size as design area, the rows (the plain
    // view), the scales; a repaint.
    void Update();
    // The card on the window, with the variables' values put into copies of the texts.
    void Draw(QPainter& painter, const QColor& background) const;

    // 57607 print, 57608 quick print; the pages printed, -1 when refused.
    int Print(int commandId);
    // 57609 and the overlay preview; -1 when refused.
    int Preview();
    // 43400: prints without ruling, only the texts marked for forms.
    int OverlayPrint();
    // 43408: the preview of an overlay printout.
    int OverlayPreview();
    // 57605: the card's page setup; the view is updated after OK.
    bool PageSetup();

    // The commands both views take; false for others.
    bool RunCommand(int commandId);
    bool IsCommandEnabled(int commandId, bool* enabled) const;

    bool overlay = false;
    bool printing = false;

private:
    QWidget* m_view;
    QPointer<CVrlCardDoc> m_doc;
    bool m_queriesRows;
};

// The view that only draws the card.
class CVrlCardView : public QWidget {
    Q_OBJECT
public:
    explicit CVrlCardView(CVrlCardDoc* doc, QWidget* parent = nullptr);
    ~CVrlCardView() override;

    CVrlCardViewCore& Core() { return m_core; }
    virtual void OnInitialUpdate();
    virtual void OnUpdate();
    bool OnCommand(int commandId);
    bool IsCommandEnabled(int commandId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CVrlCardViewCore m_core;
    bool m_initialised = false;
};

// The form view whose edit controls lie over the card's cells: the bills enter their data here.
// The controls write into the document as they change; checking and saving are the document's.
class CVrlCardFrmView : public CAppFormView {
    Q_OBJECT
public:
    CVrlCardFrmView(int formId, CVrlCardDoc* doc, QWidget* parent = nullptr);
    ~CVrlCardFrmView() override;

    CVrlCardViewCore& Core() { return m_core; }
    CVrlCardDoc* CardDoc() const;

    virtual void SetBusy(int) {}
    // Queries the rows again, takes the read-only flag, repaints.
    virtual void Requery();
    // Enter: OK on control 1, Cancel on control 2, else the next control.
    virtual void OnEnterKey();
    // The document's save: the unit and operator check, then its SaveData.
    virtual void OnOkCommand();
    // The list view reloaded, then its state.
    virtual void OnCancelCommand();
    // The document's list view is enabled exactly when the document's check finds nothing.
    virtual void UpdateListState();

    // Moves the control over the cell: centred vertically, its left at the cell's left plus
    // the left inset (centred when the inset is below 0), stretched to the cell's right minus
    // the right inset when that is 0 or more.
    void PlaceControl(QWidget* control, int cell, int leftInset, int rightInset);

    void OnInitialUpdate() override;
    virtual void OnUpdate();
    // Once the controls are placed: the form is never made smaller than what holds them, so a
    // scrolling frame (MakeScrollingForm) reaches every control on a small screen.
    void FitToControls();

protected:
    bool OnViewCommand(int commandId) override;
    bool OnViewCommandEnabled(int commandId, bool* enabled) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The card's own output where the frame's bar and menus serve a list beside it: printing,
    // preview, page setup and the card as a PDF file.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CVrlCardViewCore m_core;
    bool m_initialised = false;
};

// Moves a child window by an offset, keeping its size.
void MoveWindowBy(QWidget* window, int dx, int dy);
// The form in a frame that scrolls when the window is smaller than the form's controls need.
QWidget* MakeScrollingForm(QWidget* form);
