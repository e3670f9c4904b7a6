#pragma once
// Report-style list that draws every cell itself from one XLISTCTRLDATA record per column of
// each row (colours, image, enabled state), shows a notice when empty, keeps a skinned header
// and offers the job-list and log set-ups. In the job list a double-click (and, in this
// build, a right-click) on the list is sent to the main window (SetMorvelMainWindow) as
// WM_LIST_DBLCLK / WM_LIST_RCLICK before the click handling returns.
//
// The row and cell operations may be called from any thread and never wait for the GUI
// thread: they change the rows at once under the list's lock and the view shows the changes
// at the next frame. A call on a list that has been destroyed does nothing and returns the
// operation's failure value. Set-ups, settings and geometry (GetSubItemRect) are for the GUI
// thread; GetSubItemRect fails on any other.
#include "CMorvelHeader.h"
#include "ColorRef.h"
#include "GdiRect.h"
#include "MorvelBuild.h"
#include "XLISTCTRLDATA.h"

#include <QFont>
#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QElapsedTimer>
#include <QTableView>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

namespace MORVEL_NS {

class ListModel;
class ListCellDelegate;
struct ListGate;

enum ListItemMask : UINT { LVIF_TEXT = 0x1, LVIF_IMAGE = 0x2, LVIF_PARAM = 0x4 };
enum ListExtendedStyle : DWORD {
    LVS_EX_GRIDLINES = 0x1,
    LVS_EX_SUBITEMIMAGES = 0x2,
    LVS_EX_FULLROWSELECT = 0x20,
    LVS_EX_FLATSB = 0x100,
};
enum ListStyle : DWORD { LVS_SHOWSELALWAYS = 0x0008 };
enum ListColumnFormat : int { LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2 };
enum ListRectArea : int { LVIR_BOUNDS = 0 };

struct MORVEL_EXPORT LVITEM {
    UINT mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    QString pszText;
    int iImage = -1;
    DWORD lParam = 0;
};

class MORVEL_EXPORT CMorvelListCtrl : public QTableView {
public:
    explicit CMorvelListCtrl(QWidget* parent = nullptr);
    ~CMorvelListCtrl() override;

    // The two set-ups and their building blocks.
#if !MORVEL_OLDER_BUILD
    void ListCtrlHeaderSetting(int mode);  // 1 job list, 2 log view
    void ListCtrlNoHeaderInitialization();
    // Appends a log line: black for level 3, red otherwise; scrolled into view.
    void InsertLog(const QString& text, const int& level);
    int OnNMRclk(int item, int subItem);
#else
    int JobListCtrlSetting();
    int ErrorListCtrlSetting();
    void ErrLog(const QString& text);
    // Orders the rows by the column's text followed by column 0's text; item data stays with its row.
    virtual void Sort(int column, bool ascending);
    void EnableFocusRect(bool on);
    void SetTextFont(const QFont* font);
#endif
    void ListCtrlInitialization(const QStringList& titles);
    // Column widths in percent of the window width, ended by 0 (or the end of the list).
    void ResizeListColumn(const std::vector<int>& percents);

    // Columns and rows.
    int InsertColumn(int column, const QString& title, int format = LVCFMT_LEFT);
    int GetItemCount() const;
    QString GetItemText(int row, int column) const;
    int GetColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    void SetExtendedStyle(DWORD style);
    DWORD GetExtendedStyle() const { return m_listStyle; }
    // The list's own style bits (LVS_SHOWSELALWAYS).
    void ModifyStyle(DWORD remove, DWORD add);
    DWORD GetStyle() const { return m_style; }
    void SetImageList(const QList<QPixmap>& images);
    const QList<QPixmap>& GetImageList() const { return m_imageList; }
    void EnsureVisible(int row);
    CMorvelHeader* GetHeaderCtrl() const { return m_header; }

    // A null text (QString()) makes a row with an empty label; a null item fails: -1, or false
    // for SetItem, as does SetItem with a null text.
    int InsertItem(int row, const QString& text, COLORREF textColor, COLORREF background);
    int InsertItem(int row, const QString& text);
    int InsertItem(const LVITEM* item);
    ResultFlag SetItem(const LVITEM* item);
    ResultFlag SetItemText(int row, int column, const QString& text);
    // A null text leaves the text; kNoColor means the default text colour / the background colour.
    ResultFlag SetItemText(int row, int column, const QString& text, COLORREF textColor, COLORREF background);
    ResultFlag SetItemTextColor(int row, int column, COLORREF textColor, COLORREF background);
    void UpdateDate(int row, int column, COLORREF textColor, COLORREF background);
    ResultFlag SetItemImage(int row, int column, int image, ResultFlag centre);
    int GetItemImage(int row, int column) const;
    ResultFlag SetBold(int row, int column, ResultFlag bold);
    ResultFlag GetBold(int row, int column) const;
    ResultFlag SetEnabled(int row, ResultFlag enabled);
    ResultFlag GetEnabled(int row) const;
    ResultFlag SetItemData(int row, DWORD data);
    DWORD GetItemData(int row) const;
    ResultFlag DeleteItem(int row);
    ResultFlag DeleteAllItems();

    ResultFlag GetSubItemRect(int row, int column, int area, GdiRect& rect) const;
    ResultFlag SetCurSel(int row);
    int GetCurSel() const;
    int GetColumns() const;
    void GetDrawColors(int row, int column, COLORREF& text, COLORREF& background) const;
    void SetRowHeight(int pixels);
    void SetNoItemMsg(const QString& text);
    void SetStatusColumn(int column);
    void SetBgColor(COLORREF color);
    void SetUnderLine(ResultFlag on);
    void SetColorUnderLine(COLORREF color);
    void EnableResize(ResultFlag on);
    DWORD SetExtendedStyleX(DWORD style);
    DWORD GetExtendedStyleX() const { return m_styleX; }
    int OnNMDblclk(int item, int subItem);

    bool IsJobList() const { return m_jobList; }
    int GetLogLineCount() const;

protected:
    friend class ListCellDelegate;

    // Draws one cell (the custom-draw sub-item stage).
    void DrawCell(QPainter& dc, int row, int column);
    int DrawImage(QPainter& dc, int row, int column, COLORREF text, COLORREF background, const GdiRect& rect,
                  const XLISTCTRLDATA& cell);
    void DrawText(QPainter& dc, int row, int column, COLORREF text, COLORREF background, const GdiRect& rect,
                  const QString& cellText);
    // The width an image takes at the cell's left (all of it for a centred image), 0 without one.
    int ImageRoom(const XLISTCTRLDATA& cell, const GdiRect& rect) const;
    void DrawUnderLine(QPainter& dc, const GdiRect& rect);
    QFont CellFont() const;
    void UpdateSubItem(int row, int column);
    // Tells the views what the rows' changes were; on the GUI thread.
    void PublishChanges();

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyboardSearch(const QString& search) override;

    SkinStore& Skin() { return m_skin.Get(); }
#if MORVEL_OLDER_BUILD
    // Three-way comparison of two sort keys; rows without a key sort after all others.
    static int CompareFunc(const QString* first, const QString* second, bool ascending);
#endif

private:
    // Runs a row operation under the list's lock from any thread; the failure value when the
    // list is gone. A change made on the GUI thread is shown at once, a worker's at the next frame.
    template <typename Result, typename Operation>
    Result RowCall(Result failure, Operation operation);
    template <typename Result, typename Operation>
    Result RowRead(Result failure, Operation operation) const;
    void AskToPublish(ListGate& gate);
    int InsertLocked(ListModel& rows, int row, const QString& text, COLORREF textColor, COLORREF background);
    // Appends a line in the colour on white, scrolled into view, and counts it.
    void AppendLine(const QString& text, COLORREF color);
    void SchedulePublish();
    void MirrorSelection();
    void ScrollToPendingRow();
    bool IsEnabledRow(int row) const;
    // Room left for a cell's text after its image and padding, in pixels.
    int TextRoom(int row, int column) const;
    void InitBuild();
    void ApplyPalette();
    bool IsSelectedRow(int row) const;
    int ColumnAlignment(int column) const;
    void SetHotRow(int row);

    EmbeddedSkin m_skin;
    CMorvelHeader* m_header;
    ListModel* m_model;
    ListCellDelegate* m_delegate;
    std::shared_ptr<ListGate> m_gate;
    QTimer m_publishTimer;
    QElapsedTimer m_lastPublish;
    QTimer m_scrollTimer;
    int m_scrollRow = -1;
    QList<QPixmap> m_imageList;
#if !MORVEL_OLDER_BUILD
    std::optional<QFont> m_font;
#endif
    bool m_underLine = true;
#if MORVEL_OLDER_BUILD
    bool m_focusRect = true;
    const QFont* m_textFont = nullptr;
#endif
    bool m_jobList = false;
    bool m_logView = false;
    DWORD m_styleX = 0;
    DWORD m_listStyle = 0;
    DWORD m_style = 0;
    QString m_noItemText;
    int m_statusColumn = -1;
    int m_hotRow = -1;
    int m_logLines = 0;
    COLORREF m_underLineColor = 0xF0F0F0;
    COLORREF m_disabledTextColor = 0x808080;
    COLORREF m_backgroundColor = 0xFFFFFF;
    COLORREF m_defaultTextColor = 0x000000;
};

}  // namespace MORVEL_NS
