#pragma once
// The skinned about box: the product picture, four text lines the caller fills, and OK.
#include "CMorvelButton.h"
#include "CMorvelDialog.h"

#include <QLabel>

namespace MORVEL_NS {

class MORVEL_EXPORT CMorvelAbout : public CMorvelDialog {
public:
    static constexpr UINT kTemplate = 16029;

    explicit CMorvelAbout(QWidget* parent = nullptr);
    ~CMorvelAbout() override;

    // Shown in the four text lines; fill them before the box is shown.
    QString m_strTitle;
    QString m_strVersion;
    QString m_strDescription;
    QString m_strLink;

    QLabel* Picture() { return &m_picture; }
    QLabel* TextLine(int index) { return m_lines[index]; }
    CMorvelButton* OkButton() { return &m_ok; }

protected:
    virtual void DoDataExchange();
    virtual bool OnInitDialog();
    void showEvent(QShowEvent* event) override;

private:
    QLabel m_picture;
    QLabel m_title;
    QLabel m_version;
    QLabel m_description;
    QLabel m_link;
    QLabel* m_lines[4];
    CMorvelButton m_ok;
    bool m_initialised = false;
};

}  // namespace MORVEL_NS
