/*
 * Declares the question box on CMorvelDialog with template 16031. The question waits in m_content
 * until the first show copies it into the label. The accessors hand out child widgets that are
 * members, so they live exactly as long as the dialog.
 */
#pragma once
// The skinned yes/no question box: Yes ends it with Accepted, No with Rejected.
#include "CMorvelButton.h"
#include "CMorvelDialog.h"

#include <QLabel>

namespace MORVEL_NS {

class MORVEL_EXPORT CMorvelDecision : public CMorvelDialog {
public:
    static constexpr UINT kTemplate = 16031;

    explicit CMorvelDecision(QWidget* parent = nullptr);
    ~CMorvelDecision() override;

    void QuestionContent(const QString& text);

    QLabel* Question() { return &m_question; }
    CMorvelButton* YesButton() { return &m_yes; }
    CMorvelButton* NoButton() { return &m_no; }

protected:
    virtual void DoDataExchange();
    virtual bool OnInitDialog();
    void OnBnClickedBtnYes();
    void OnBnClickedBtnNo();
    void showEvent(QShowEvent* event) override;

private:
    QString m_content;
    QLabel m_question;
    CMorvelButton m_yes;
    CMorvelButton m_no;
    bool m_initialised = false;
};

}  // namespace MORVEL_NS
