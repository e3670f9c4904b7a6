#pragma once
// The manual page: a 700 x 600 picture with rounded corners at the main window's corner;
// releasing Tab ends it with Accepted.
#include "MorvelBuild.h"

#include <QDialog>
#include <QImage>

namespace MORVEL_NS {

class MORVEL_EXPORT CMorvelManual : public QDialog {
public:
    static constexpr UINT kTemplate = 16033;

    explicit CMorvelManual(QWidget* parent = nullptr);
    ~CMorvelManual() override;

    bool IsReady() const { return !m_page.isNull(); }

protected:
    virtual bool OnInitDialog();
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;  // the erase-background drawing
    void resizeEvent(QResizeEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void InitResource();

    QImage m_page;
    bool m_initialised = false;
};

// Rounds the window's corners with 10 x 10 ellipses (the manual page and the overlay).
void RoundWindowCorners(QWidget* window);

}  // namespace MORVEL_NS
