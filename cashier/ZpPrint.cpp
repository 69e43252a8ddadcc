/*
 * Builds the default print templates of the cashier's bills: which templates a bill kind has, and
 * which fields and variables each offers. GetDefaultPages names the templates by a numeric key,
 * and GetDefaultFields takes such a key apart again into kind and sub-kind to choose one of the
 * constant field tables below. A FieldSink copies the tables into three parallel lists, so names,
 * contents and numbers with the same index describe one entry. The variables go in before the
 * placed fields, because the note grid looks up its field names among them. Both functions append
 * to the caller's lists and answer how many entries they added.
 */
#include "cashier/ZpPrint.h"

#include "cashier/BillKinds.h"
#include "cashier/YsBank.h"
#include "foundation/util/NumberText.h"

#include <QHash>

namespace {

// A default field. In names "@P" stands for the first character of the own account's caption,
// "@Q" for that of the party's, "@K" for the party caption and "@Y" for the summary caption.
// packed: the ones digit marks, the tens digit is 暂不打印, the hundreds the character spacing.
struct FormField {
    // Either a plain name, which may hold one placeholder, or a name with further values separated
    // by the backspace character, as in kPaymentIn.
    const char16_t* name;
    // Text and #-variables, alone or mixed: 人民币 and √ are plain text, while #yy年#mm月#dd日 joins
    // three variables. Case counts: #yy and #YY, or #je and #JE, are different variables.
    const char16_t* content;
    // Begins with x, y and the text height and ends with the font name. It is empty for entries
    // that are only offered as variables, and for the layout values of kPaymentIn.
    const char16_t* position;
    // The value 10 on the cheque's 单据号 sets only the tens digit; 600 on its 金额(小写不要小数点) is a
    // spacing of 6. Zero adds nothing to the name.
    int packed = 0;
};

// The date, payee, purpose and amount stand twice: first in the body, then from 开单年(小写) on in
// 12-high type near the left edge, where x is at most 330. A change to what one part shows usually
// concerns the other too. One layout serves the cheques of all banks.
const FormField kCheque[] = {
    {u"开单年(大写)", u"#YY", u"880 130 14 400 100 0 宋体"},
    {u"开单月(大写)", u"#MM", u"1055 130 14 400 100 0 宋体"},
    {u"开单日(大写)", u"#DD", u"1210 130 14 400 100 0 宋体"},
    {u"单据号", u"#dh", u"1800 140 14 400 200 0 宋体", 10},
    {u"收款人", u"#sky", u"670 170 16 400 0 0 宋体"},
    {u"付方开户行", u"#fkhna", u"1550 120 14 400 0 0 宋体", 10},
    {u"付方账号", u"#fzhho", u"1550 170 14 400 0 0 宋体", 10},
    {u"金额(大写)", u"#JE", u"670 255 20 400 0 0 宋体"},
    {u"金额(小写不要小数点)", u"#nje", u"2000 275 14 400 5200 0 宋体", 600},
    {u"用途", u"#yt", u"620 350 16 400 0 0 宋体"},
    {u"支付密码", u"#mima", u"1480 350 16 400 0 0 宋体"},
    {u"附加信息1", u"#fjxx1", u"800 400 14 400 0 0 宋体"},
    {u"附加信息2", u"#fjxx2", u"800 450 14 400 0 0 宋体"},
    {u"附加信息3", u"#fjxx3", u"800 500 14 400 0 0 宋体"},
    {u"全部附加信息", u"#allfjxx", u"0 320 12 400 0 240 宋体"},
    {u"开单年(小写)", u"#yy", u"150 410 12 400 100 0 宋体"},
    {u"开单月(小写)", u"#mm", u"250 410 12 400 100 0 宋体"},
    {u"开单日(小写)", u"#dd", u"330 410 12 400 100 0 宋体"},
    {u"收款人", u"#sky", u"120 500 12 400 0 180 宋体"},
    {u"金额(小写)", u"#je", u"120 575 12 400 0 0 宋体"},
    {u"用途", u"#yt", u"120 625 12 400 0 180 宋体"},
    {u"单位主管", u"#zg", u"110 690 12 400 0 0 宋体"},
    {u"开单人", u"#czyna", u"260 690 12 400 0 0 宋体"},
};

// One layout serves all sub-kinds of kind 2. The wording follows the sub-kind through @P and @K,
// so the same rows can carry different captions.
const FormField kReceipt[] = {
    {u"开单年(小写)", u"#yy", u"890 180 14 400 100 0 宋体"},
    {u"开单月(小写)", u"#mm", u"1055 180 14 400 100 0 宋体"},
    {u"开单日(小写)", u"#dd", u"1195 180 14 400 100 0 宋体"},
    {u"@K", u"#sky", u"510 250 16 400 0 0 宋体"},
    {u"@P款单位名", u"#fhmna", u"510 330 16 400 0 0 宋体"},
    {u"@Y", u"#yt", u"510 450 16 400 0 0 宋体"},
    {u"金额(大写)", u"#JE", u"510 580 16 400 0 0 宋体"},
    {u"金额(小写)", u"#je", u"1800 580 16 400 200 0 宋体"},
    {u"会计主管", u"#kj", u"300 670 16 400 0 0 宋体"},
    {u"审核人", u"#fhyna", u"660 670 16 400 0 0 宋体"},
    {u"开单人", u"#czyna", u"1560 670 16 400 0 0 宋体"},
};

// Used for kind 3 when the last two digits of the key are 02. It has no note fields, unlike the
// layouts 03, 05 and the general one.
const FormField kCash02[] = {
    {u"币别", u"人民币", u"150 130 14 400 100 0 宋体"},
    {u"开单年(小写)", u"#yy", u"640 130 14 400 100 0 宋体"},
    {u"开单月(小写)", u"#mm", u"770 130 14 400 100 0 宋体"},
    {u"开单日(小写)", u"#dd", u"890 130 14 400 100 0 宋体"},
    {u"@P款单位名", u"#fhmna", u"270 185 16 400 0 0 宋体"},
    {u"@P方账号", u"#fzhho", u"270 235 16 400 0 0 宋体"},
    {u"@K", u"#sky", u"1095 185 16 400 0 0 宋体"},
    {u"@Y", u"#yt", u"1095 235 16 400 0 0 宋体"},
    {u"金额(大写)", u"#JE", u"200 320 16 400 0 0 宋体"},
    {u"金额(小写不要小数点)", u"#nje", u"1625 350 16 400 8200 0 宋体", 400},
};

// The seven note counts are written out here because they run across the slip at y 540, whereas
// the column helper only runs downwards. Their contents must match what CashNoteVariable makes,
// for example #s100y for the face value 10000.
const FormField kCash03[] = {
    {u"开单年(小写)", u"#yy", u"660 80 14 400 100 0 宋体"},
    {u"开单月(小写)", u"#mm", u"760 80 14 400 100 0 宋体"},
    {u"开单日(小写)", u"#dd", u"860 80 14 400 100 0 宋体"},
    {u"@P款单位名", u"#fhmna", u"330 150 16 400 0 0 宋体"},
    {u"@P方账号", u"#fzhho", u"330 240 16 400 0 0 宋体"},
    {u"@P方开户行", u"#fkhna", u"1180 240 10 400 0 280 宋体"},
    {u"@K", u"#sky", u"330 330 16 400 0 0 宋体"},
    {u"@Y", u"#yt", u"1180 330 16 400 0 0 宋体"},
    {u"币种", u"√", u"250 385 16 400 0 0 宋体"},
    {u"金额(大写)", u"#JE", u"400 420 16 400 0 0 宋体"},
    {u"金额(小写不要小数点)", u"#nje", u"1560 430 16 400 5200 0 宋体", 200},
    {u"100元券张数", u"#s100y", u"230 540 14 400 100 0 宋体"},
    {u"50元券张数", u"#s50y", u"350 540 14 400 100 0 宋体"},
    {u"20元券张数", u"#s20y", u"470 540 14 400 100 0 宋体"},
    {u"10元券张数", u"#s10y", u"600 540 14 400 100 0 宋体"},
    {u"5元券张数", u"#s5y", u"720 540 14 400 100 0 宋体"},
    {u"2元券张数", u"#s2y", u"840 540 14 400 100 0 宋体"},
    {u"1元券张数", u"#s1y", u"970 540 14 400 100 0 宋体"},
};

// The form lies on the lower part of the page and has no date.
const FormField kCash04[] = {
    {u"@P款单位名", u"#fhmna", u"550 990 16 400 0 0 宋体"},
    {u"@P方账号", u"#fzhho", u"550 1060 16 400 0 0 宋体"},
    {u"@P方开户行", u"#fkhna", u"1285 1070 10 400 0 280 宋体"},
    {u"币别", u"人民币", u"365 1150 16 400 0 0 宋体"},
    {u"金额(大写)", u"#JE", u"850 1130 16 400 0 0 宋体"},
    {u"金额(小写)", u"#je", u"845 1200 16 400 0 0 宋体"},
    {u"@Y", u"#yt", u"370 1270 16 400 0 0 宋体"},
    {u"全部附加信息", u"#allfjxx", u"1120 1270 16 400 0 0 宋体"},
};

// Followed by the note grid.
const FormField kCash05[] = {
    {u"开单年(小写)", u"#yy", u"600 140 14 400 100 0 宋体"},
    {u"开单月(小写)", u"#mm", u"730 140 14 400 100 0 宋体"},
    {u"开单日(小写)", u"#dd", u"850 140 14 400 100 0 宋体"},
    {u"@P方开户行", u"#fkhna", u"1180 140 12 400 0 0 宋体"},
    {u"@P款单位名", u"#fhmna", u"230 210 16 400 0 0 宋体"},
    {u"@P方账号", u"#fzhho", u"1250 210 16 400 0 0 宋体"},
    {u"@Y", u"#yt", u"230 290 14 400 0 0 宋体"},
    {u"金额(大写)", u"#JE", u"230 360 16 400 0 0 宋体"},
    {u"金额(小写不要小数点)", u"#nje", u"1595 370 16 400 5200 0 宋体", 300},
};

// Followed by the note grid.
const FormField kCashOther[] = {
    {u"开单年(小写)", u"#yy", u"835 190 16 400 100 0 宋体"},
    {u"开单月(小写)", u"#mm", u"990 190 16 400 100 0 宋体"},
    {u"开单日(小写)", u"#dd", u"1120 190 16 400 100 0 宋体"},
    {u"@P款单位名", u"#fhmna", u"200 255 16 400 0 0 宋体"},
    {u"@P方账号", u"#fzhho", u"200 340 16 400 0 0 宋体"},
    {u"@P方开户行", u"#fkhna", u"200 430 16 400 0 0 宋体"},
    {u"@Y", u"#yt", u"1400 340 14 400 0 0 宋体"},
    {u"@K", u"#sky", u"1400 430 16 400 0 0 宋体"},
    {u"金额(大写)", u"#JE", u"250 550 16 400 0 0 宋体"},
    {u"金额(小写不要小数点)", u"#nje", u"1883 555 16 400 7200 0 宋体", 500},
};

// The party's side (@Q with the #s variables) stands on the left at x 200 and the own account's
// side (@P with the #f variables) at x 970. The remittance forms have the two sides the other way
// round, so rows cannot be copied between them without swapping the x values.
const FormField kTransfer01[] = {
    {u"开单年(小写)", u"#yy", u"570 170 16 400 100 0 宋体"},
    {u"开单月(小写)", u"#mm", u"700 170 16 400 100 0 宋体"},
    {u"开单日(小写)", u"#dd", u"800 170 16 400 100 0 宋体"},
    {u"@Q款单位名", u"#shmna", u"200 225 14 400 0 0 宋体"},
    {u"@Q方账号", u"#szhho", u"200 280 16 400 0 0 宋体"},
    {u"@Q方开户行", u"#skhna", u"200 335 14 400 0 0 宋体"},
    {u"@P款单位名", u"#fhmna", u"970 225 14 400 0 0 宋体"},
    {u"@P方账号", u"#fzhho", u"970 280 16 400 0 0 宋体"},
    {u"@P方开户行", u"#fkhna", u"970 335 14 400 0 0 宋体"},
    {u"金额(大写)", u"#JE", u"180 410 16 400 0 0 宋体"},
    {u"金额(小写不要小数点)", u"#nje", u"1570 430 14 400 7200 0 宋体", 400},
    {u"票据种类", u"#pjzl", u"200 490 14 400 0 0 宋体"},
    {u"票据张数", u"#pjzs", u"600 490 14 400 0 0 宋体"},
    {u"票据号码", u"#pjhm", u"200 545 14 400 0 0 宋体"},
    {u"@Y", u"#yt", u"50 650 14 400 0 0 宋体"},
};

// The last fourteen repeat the slip in smaller type near the left edge.
const FormField kTransferOther[] = {
    {u"开单年(小写)", u"#yy", u"1170 90 14 400 100 0 宋体"},
    {u"开单月(小写)", u"#mm", u"1300 90 14 400 100 0 宋体"},
    {u"开单日(小写)", u"#dd", u"1400 90 14 400 100 0 宋体"},
    {u"@Q款单位名", u"#shmna", u"880 150 12 400 0 300 宋体"},
    {u"@Q方账号", u"#szhho", u"880 210 14 400 0 0 宋体"},
    {u"@Q方开户行", u"#skhna", u"880 260 12 400 0 300 宋体"},
    {u"@P款单位名", u"#fhmna", u"1560 150 12 400 0 300 宋体"},
    {u"@P方账号", u"#fzhho", u"1560 210 14 400 0 0 宋体"},
    {u"@P方开户行", u"#fkhna", u"1560 260 12 400 0 300 宋体"},
    {u"金额(大写)", u"#JE", u"840 340 16 400 0 0 宋体"},
    {u"金额(小写不要小数点)", u"#nje", u"2035 360 14 400 6200 0 宋体", 300},
    {u"票据种类", u"#pjzl", u"820 420 14 400 0 0 宋体"},
    {u"票据张数", u"#pjzs", u"1200 420 14 400 0 0 宋体"},
    {u"票据号码", u"#pjhm", u"820 470 14 400 0 0 宋体"},
    {u"@Y", u"#yt", u"700 540 14 400 0 0 宋体"},
    {u"开单年(小写)", u"#yy", u"80 70 12 400 100 0 宋体"},
    {u"开单月(小写)", u"#mm", u"200 70 12 400 100 0 宋体"},
    {u"开单日(小写)", u"#dd", u"300 70 12 400 100 0 宋体"},
    {u"@Q款单位名", u"#shmna", u"150 120 12 400 0 240 宋体"},
    {u"@Q方账号", u"#szhho", u"150 175 12 400 0 0 宋体"},
    {u"@Q方开户行", u"#skhna", u"150 230 12 400 0 240 宋体"},
    {u"金额(小写不要小数点)", u"#nje", u"520 330 14 400 6200 0 宋体", 300},
    {u"@P款单位名", u"#fhmna", u"150 390 12 400 0 240 宋体"},
    {u"@P方账号", u"#fzhho", u"150 445 12 400 0 0 宋体"},
    {u"@P方开户行", u"#fkhna", u"150 500 12 400 0 240 宋体"},
    {u"票据种类", u"#pjzl", u"100 550 12 400 0 0 宋体"},
    {u"票据张数", u"#pjzs", u"400 550 12 400 0 0 宋体"},
    {u"票据号码", u"#pjhm", u"100 610 12 400 0 0 宋体"},
    {u"@Y", u"#yt", u"50 670 12 400 0 0 宋体"},
};

// Used for kind 5 when the last two digits of the key are 02. It prints the currency but no bank
// address rows, which kRemittanceOther has.
const FormField kRemittance02[] = {
    {u"币别", u"人民币", u"180 140 14 400 100 0 宋体"},
    {u"开单年(小写)", u"#yy", u"620 140 14 400 100 0 宋体"},
    {u"开单月(小写)", u"#mm", u"710 140 14 400 100 0 宋体"},
    {u"开单日(小写)", u"#dd", u"790 140 14 400 100 0 宋体"},
    {u"@P款单位名", u"#fhmna", u"290 250 12 400 0 320 宋体"},
    {u"@P方账号", u"#fzhho", u"290 300 14 400 0 0 宋体"},
    {u"@P方开户行", u"#fkhna", u"290 350 12 400 0 320 宋体"},
    {u"@Q款单位名", u"#shmna", u"1140 250 12 400 0 320 宋体"},
    {u"@Q方账号", u"#szhho", u"1140 300 14 400 0 0 宋体"},
    {u"@Q方开户行", u"#skhna", u"1140 350 12 400 0 320 宋体"},
    {u"金额(大写)", u"#JE", u"210 420 16 400 0 0 宋体"},
    {u"金额(小写不要小数点)", u"#nje", u"1655 450 14 400 6200 0 宋体", 500},
    {u"支付密码", u"#mima", u"920 500 14 400 0 0 宋体"},
    {u"@Y", u"#yt", u"1020 550 14 400 0 360 宋体"},
};

// Each side has four rows, 55 apart from y 175 to 340, with the bank's address row above that of
// the bank itself.
const FormField kRemittanceOther[] = {
    {u"开单年(小写)", u"#yy", u"610 115 14 400 100 0 宋体"},
    {u"开单月(小写)", u"#mm", u"720 115 14 400 100 0 宋体"},
    {u"开单日(小写)", u"#dd", u"810 115 14 400 100 0 宋体"},
    {u"@P款单位名", u"#fhmna", u"210 175 12 400 0 320 宋体"},
    {u"@P方账号", u"#fzhho", u"210 230 14 400 0 0 宋体"},
    {u"@P方开户行址", u"#fhzna", u"210 285 12 400 0 320 宋体"},
    {u"@P方开户行", u"#fkhna", u"210 340 12 400 0 320 宋体"},
    {u"@Q款单位名", u"#shmna", u"960 175 12 400 0 320 宋体"},
    {u"@Q方账号", u"#szhho", u"960 230 14 400 0 0 宋体"},
    {u"@Q方开户行址", u"#shzna", u"960 285 12 400 0 320 宋体"},
    {u"@Q方开户行", u"#skhna", u"960 340 12 400 0 320 宋体"},
    {u"金额(大写)", u"#JE", u"170 410 16 400 0 0 宋体"},
    {u"金额(小写不要小数点)", u"#nje", u"1535 425 14 400 6200 0 宋体", 500},
    {u"支付密码", u"#mima", u"900 480 14 400 0 0 宋体"},
    {u"@Y", u"#yt", u"780 580 14 400 0 360 宋体"},
};

// The three fields without a position are the layout values of the item lines (code 01 the
// lines per slip, 02 their spacing, 03 the first line's y); codes 50 to 54 are the columns of an
// item line. Name texts with their further values are given whole.
const FormField kPaymentIn[] = {
    {u"开票时间", u"#yy年#mm月#dd日", u"870 190 16 400 100 0 宋体"},
    {u"@Q款单位名", u"#shmna", u"170 190 14 400 6000 0 宋体"},
    {u"@Q款单位名", u"#shmna", u"250 260 14 400 6000 0 宋体"},
    {u"@Q方账号", u"#szhho", u"250 322 16 400 0 0 宋体"},
    {u"@Q方开户行", u"#skhna", u"250 385 14 400 6000 0 宋体"},
    {u"@P款单位名", u"#fhmna", u"1080 260 14 400 6000 0 宋体"},
    {u"@P方账号", u"#fzhho", u"1080 322 16 400 0 0 宋体"},
    {u"@P方开户行", u"#fkhna", u"1080 385 14 400 6000 0 宋体"},
    {u"币种", u"人民币", u"100 700 14 400 0 0 宋体"},
    {u"金额(大写)", u"#JE", u"450 700 14 400 0 0 宋体"},
    {u"金额(小写)", u"#je", u"1600 700 14 400 200 0 宋体"},
    {u"单位主管", u"#zg", u"150 760 14 400 6000 0 宋体"},
    {u"会计主管", u"#kj", u"340 760 14 400 6000 0 宋体"},
    {u"审核", u"#fhyna", u"520 760 14 400 6000 0 宋体"},
    {u"开单", u"#czyna", u"710 760 14 400 6000 0 宋体"},
    {u"每单项目数\b01\b1\b1", u"4", u""},
    {u"项目行间距\b02\b1\b1", u"40", u""},
    {u"首行项目垂直坐标\b03\b1\b1", u"510", u""},
    {u"项目明细区第1栏\b50\b2\b0\b项目码", u"#xmno", u"65 480 14 400 100 0 宋体"},
    {u"项目明细区第2栏\b51\b2\b0\b项目名", u"#xmna", u"170 480 14 400 0 0 宋体"},
    {u"项目明细区第3栏\b52\b2\b0\b项目金额", u"#xmje", u"1600 480 14 400 200 0 宋体"},
    {u"项目明细区第4栏\b53\b2", u"", u"1040 480 14 400 0 0 宋体"},
    {u"项目明细区第5栏\b54\b2", u"", u"1040 480 14 400 0 0 宋体"},
};

// The variables every kind offers, before the kind's own.
const FormField kVariables[] = {
    {u"开单年(大写)", u"#YY", u""},
    {u"开单月(大写)", u"#MM", u""},
    {u"开单日(大写)", u"#DD", u""},
    {u"开单年(小写)", u"#yy", u""},
    {u"开单月(小写)", u"#mm", u""},
    {u"开单日(小写)", u"#dd", u""},
    {u"单据号", u"#dh", u""},
    {u"@P款单位名", u"#fhmna", u""},
    {u"@P方开户行", u"#fkhna", u""},
    {u"@P方账号", u"#fzhho", u""},
    {u"@P方开户行址", u"#fhzna", u""},
    {u"@Q款单位名", u"#shmna", u""},
    {u"@Q方开户行", u"#skhna", u""},
    {u"@Q方账号", u"#szhho", u""},
    {u"@Q方开户行址", u"#shzna", u""},
    {u"@K", u"#sky", u""},
    {u"@Y", u"#yt", u""},
};
// Kept apart from the common variables because only kinds 0, 1 and 5 offer it; it goes between the
// two common groups.
const FormField kPasswordVariable[] = {{u"支付密码", u"#mima", u""}};
// Offered for every kind, after the password where there is one. The note grid of kind 3 takes the
// names of #nje and #fjxx1 to #fjxx3 from here, so these rows must stay if the grid is to have
// readable names.
const FormField kLaterVariables[] = {
    {u"全部附加信息", u"#allfjxx", u""},
    {u"附加信息1", u"#fjxx1", u""},
    {u"附加信息2", u"#fjxx2", u""},
    {u"附加信息3", u"#fjxx3", u""},
    {u"单位主管", u"#zg", u""},
    {u"会计主管", u"#kj", u""},
    {u"开单人", u"#czyna", u""},
    {u"开单人码", u"#czyno", u""},
    {u"审核人", u"#fhyna", u""},
    {u"审核人码", u"#fhyno", u""},
    {u"金额(小写)", u"#je", u""},
    {u"金额(大写)", u"#JE", u""},
    {u"金额(填空式大写)", u"#AJE", u""},
    {u"金额(小写不要小数点)", u"#nje", u""},
};
// Offered for kind 4 only; both transfer layouts place all three.
const FormField kDepositedBillVariables[] = {
    {u"票据种类", u"#pjzl", u""},
    {u"票据张数", u"#pjzs", u""},
    {u"票据号码", u"#pjhm", u""},
};
// Offered for kind 6 only. The default item columns 50 to 52 use the first three; #xmnje is there
// for templates that want the amount without its point.
const FormField kItemVariables[] = {
    {u"项目码", u"#xmno", u""},
    {u"项目名", u"#xmna", u""},
    {u"项目金额", u"#xmje", u""},
    {u"项目金额(不要小数点)", u"#xmnje", u""},
};
// Follows the single face values in the list of kind 3. The grid of kCash05 uses #sf, #nf and #sh
// and finds their names through these rows.
const FormField kNoteTotalVariables[] = {
    {u"分币张数", u"#sf", u""},
    {u"分币金额(有小数点)", u"#ef", u""},
    {u"分币金额(无小数点)", u"#nf", u""},
    {u"角币张数", u"#sj", u""},
    {u"角币金额(有小数点)", u"#ej", u""},
    {u"角币金额(无小数点)", u"#nj", u""},
    {u"现金钞张数合计", u"#sh", u""},
};

// The fields a template receives, with the kind's captions put into the names.
class FieldSink {
public:
    // The sink keeps references to the caller's lists, so it must not outlive them. Entries
    // already in the lists stay in front of the new ones.
    FieldSink(int kind, int subKind, QStringList& names, QStringList& contents, QStringList& numbers)
        : m_names(names), m_contents(contents), m_numbers(numbers)
    {
        // The captions are fetched once for the kind and sub-kind. If a caption began with 付,
        // @P款单位名 would become 付款单位名; an empty caption simply removes the placeholder.
        m_words = {{QStringLiteral("@P"), GetBillAccountCaption(kind, subKind).left(1)},
                   {QStringLiteral("@Q"), GetBillPartyCaption(kind, subKind).left(1)},
                   {QStringLiteral("@K"), GetBillPartyCaption(kind, subKind)},
                   {QStringLiteral("@Y"), GetBillSummaryCaption(kind)}};
    }

    // Every other way of adding ends here, which keeps the three lists the same length. Appending
    // to one list elsewhere would shift the pairing of all later entries.
    void add(const QString& name, const QString& content, const QString& position, int packed)
    {
        QString text = name;
        for (const auto& w : m_words)
            text.replace(w.first, w.second);
        // Three separators put the packed value in the fourth part of the name and leave the
        // second and third empty: 单据号 with 10 becomes the name, three backspaces and 10. The names
        // in kPaymentIn already carry their own parts, so their packed value must stay 0.
        if (packed != 0)
            text += QStringLiteral("\b\b\b%1").arg(packed);
        m_names << text;
        m_contents << content;
        m_numbers << position;
    }
    // The array size is deduced, so a table can gain or lose rows without a count to adjust. A
    // packed value of 0 or more replaces that of each row; the default of -1 keeps the rows' own.
    template <size_t N>
    void add(const FormField (&fields)[N], int packed = -1)
    {
        for (const FormField& f : fields)
            add(QString::fromUtf16(f.name), QString::fromUtf16(f.content), QString::fromUtf16(f.position),
                packed >= 0 ? packed : f.packed);
    }
    // One column of the note grid: the variables' own names, at x from line y0 down by step.
    void column(const QStringList& contents, int x, int y0, int step, int height, int a, int spacing)
    {
        // The i-th variable stands at y0 + step * i: with y0 490 and step 55, six variables stand
        // at 490, 545, 600, 655, 710 and 765. A spacing of 2 is packed as 200; a spacing of 0
        // leaves the name without further parts.
        for (qsizetype i = 0; i < contents.size(); ++i)
            add(variableName(contents.at(i)), contents.at(i),
                QStringLiteral("%1 %2 %3 400 %4 0 宋体").arg(x).arg(y0 + step * int(i)).arg(height).arg(a), spacing * 100);
    }
    // The plain name under which the variable list offers the variable.
    QString variableName(const QString& content) const
    {
        // The whole content must match, and the first match wins. As the variables are added
        // before the fields, that is the variable's own row, whose name is cut at the first
        // separator to drop its mark. A content not found serves as its own name.
        const qsizetype i = m_contents.indexOf(content);
        return i < 0 ? content : m_names.at(i).section(u'\b', 0, 0);
    }

private:
    QStringList& m_names;
    QStringList& m_contents;
    QStringList& m_numbers;
    // Placeholder and replacement text, applied in this order to each name.
    QList<QPair<QString, QString>> m_words;
};

// The variables of one letter for the face values, in the order given.
QStringList noteVariables(QChar letter, std::initializer_list<int> faceValues)
{
    // For the letter s, the values 10000 and 50 give #s100y and #s5j. The order of the values
    // becomes the order of the rows in a grid column.
    QStringList out;
    for (int v : faceValues)
        out << CashNoteVariable(letter, v);
    return out;
}

// The cash deposit slip's 59 note variables: per letter every face value, then the totals.
void addNoteVariables(FieldSink& sink)
{
    // The letter chooses what is shown of a note: s its count, e and n its amount with and without
    // a decimal point, q the amount without the jiao and fen places.
    const QPair<QChar, const char16_t*> words[] = {
        {u's', u"张数"}, {u'e', u"金额(有小数点)"}, {u'n', u"金额(无小数点)"}, {u'q', u"金额(去角分位)"}};
    // The 59 variables are 4 letters times 13 face values, plus the 7 totals. The face values come
    // from the shared list, so a change there changes this count as well.
    const QList<int> faces = FillCashDenominations();
    for (const auto& w : words)
        for (int v : faces)
            sink.add(FormatDenomination(v) + QStringLiteral("券") + QString::fromUtf16(w.second),
                     CashNoteVariable(w.first, v), QString(), 2);
    sink.add(kNoteTotalVariables, 2);
}

} // namespace

// The face value is in fen: 5 gives the suffix 5f, 50 gives 5j and 500 gives 5y. The division
// drops any remainder, so 150 would get the same name as 100; the values must be whole jiao from
// 10 up and whole yuan from 100 up. The letter is not checked.
QString CashNoteVariable(QChar letter, int faceValue)
{
    QString suffix;
    if (faceValue < 10)
        suffix = QStringLiteral("%1f").arg(faceValue);
    else if (faceValue < 100)
        suffix = QStringLiteral("%1j").arg(faceValue / 10);
    else
        suffix = QStringLiteral("%1y").arg(faceValue / 100);
    return u'#' + letter + suffix;
}

// The code follows from the current kind, for example 50 + 2 * 3 = 56 for kind 3. The result is a
// reference to the caller's own string, not a separate text.
QString CZpPrint::GetKindCode(QString& code)
{
    code = ZeroPadInt(50 + 2 * m_kind, 2);
    return code;
}

// Works from the current kind, which a call of GetDefaultFields replaces by the kind of its key.
// The lists receive the key, the caption and the paper values of each template.
int CZpPrint::GetDefaultPages(QStringList& lists, QStringList& names, QStringList& numbers)
{
    const qsizetype before = lists.size();
    // Receipts differ by sub-kind and not by bank, so each code of the kind's short list gets a
    // template of its own.
    if (m_kind == 2) {
        QList<int> codes;
        QStringList captions;
        BuildShortList(2, codes, captions);
        for (int subKind : std::as_const(codes)) {
            lists << QString::number(TemplateKey(2, subKind));
            names << GetBillKindCaption(2, subKind);
            numbers << QStringLiteral("2100 2970 0 0 0");
        }
    } else if (m_kind == 6) {
        // There is a single payment form, with sub-kind 0 in its key.
        lists << QString::number(TemplateKey(6, 0));
        names << QStringLiteral("缴款单");
        numbers << QStringLiteral("2100 2970 0 0 0");
    } else {
        // Cheques print across the page, offset onto the cheque's place on the sheet.
        const QString paper = QStringLiteral("2100 2970") + (m_kind == 1 ? QStringLiteral(" 775 630 1") : QString());
        QList<CQords> banks;
        // Without a connection the bank list stays empty, so these kinds get no template and the
        // result is 0.
        if (m_db)
            CXmBank().FindByTypeCode(m_db, 0, QString(), 1, &banks);
        for (const CQords& bank : std::as_const(banks)) {
            // The bank's code takes the place of the sub-kind in the key, which is how a bank gets
            // its own form: code 02 leads to kCash02 for kind 3 and to kRemittance02 for kind 5.
            // GetDefaultFields reads only two digits for it, so codes have to stay below 100.
            lists << QString::number(TemplateKey(m_kind, StrToInt(bank.GetCode())));
            names << bank.GetName();
            numbers << paper;
        }
    }
    return int(lists.size() - before);
}

// The list argument is a template key. The result counts the variables as well as the placed
// fields, and does not include entries the caller already had.
int CZpPrint::GetDefaultFields(int list, QStringList& names, QStringList& contents, QStringList& numbers)
{
    const qsizetype before = names.size();
    // The hundreds digit is the kind and the last two digits are the sub-kind or bank: 305 gives
    // kind 3 and 5. The kind is stored in the object, so later calls of GetKindCode and
    // GetDefaultPages work with it too. This has to come before the sink is made, which needs the
    // kind for its captions.
    m_kind = list % 1000 / 100;
    const int a = list % 100;
    FieldSink sink(m_kind, a, names, contents, numbers);
    // The 2 marks these entries as variables on offer rather than fields placed on the form. All
    // variables must be in before the switch below, or the grid columns would show raw codes such
    // as #s100y as names.
    sink.add(kVariables, 2);
    if (m_kind == 0 || m_kind == 1 || m_kind == 5)
        sink.add(kPasswordVariable, 2);
    sink.add(kLaterVariables, 2);
    // These extra variables depend on the kind alone, not on the bank, so a bank's template can
    // use one that its default layout leaves out.
    if (m_kind == 4)
        sink.add(kDepositedBillVariables, 2);
    else if (m_kind == 6)
        sink.add(kItemVariables, 2);
    else if (m_kind == 3)
        addNoteVariables(sink);

    // Kind 0 has no case here: it gets its variables, but no field is placed.
    switch (m_kind) {
    case 1: sink.add(kCheque); break;
    case 2: sink.add(kReceipt); break;
    case 3:
        switch (a) {
        case 2: sink.add(kCash02); break;
        case 3: sink.add(kCash03); break;
        case 4: sink.add(kCash04); break;
        case 5:
            sink.add(kCash05);
            // Counts at x 330 and amounts at x 620 must list the same face values in the same
            // order, since each row of the grid is one face value.
            sink.column(noteVariables(u's', {10000, 5000, 2000, 1000, 500, 200}), 330, 490, 55, 14, 200, 0);
            sink.column(noteVariables(u'n', {10000, 5000, 2000, 1000, 500, 200}), 620, 490, 55, 14, 5200, 2);
            // The four smaller values fill rows 1 to 4; the fen count #sf follows at y 710 and the
            // count of all notes #sh at y 765.
            sink.column(noteVariables(u's', {100, 50, 20, 10}) << QStringLiteral("#sf") << QStringLiteral("#sh"), 830,
                        490, 55, 14, 200, 0);
            // Runs beside the counts row by row, so the fen amount stands next to #sf and the
            // bill's whole amount #nje next to #sh.
            sink.column(noteVariables(u'n', {100, 50, 20, 10}) << QStringLiteral("#nf") << QStringLiteral("#nje"), 1130,
                        490, 55, 14, 5200, 2);
            break;
        default:
            // The general form for the banks without a case of their own.
            sink.add(kCashOther);
            sink.column(noteVariables(u's', {10000, 5000, 2000, 1000, 500, 200, 100}), 250, 760, 80, 16, 200, 0);
            // The values from 100 up are whole yuan, so their amounts use the letter q without the
            // jiao and fen places. The smaller values in the second pair of columns need those
            // places and use n.
            sink.column(noteVariables(u'q', {10000, 5000, 2000, 1000, 500, 200, 100}), 635, 760, 80, 16, 8200, 5);
            sink.column(noteVariables(u's', {50, 20, 10, 5, 2, 1}), 900, 760, 80, 16, 200, 0);
            sink.column(noteVariables(u'n', {50, 20, 10, 5, 2, 1}), 1291, 760, 80, 16, 8200, 5);
            // The three lines of additional information stand beside the grid at y 760, 840 and
            // 920, level with its first three rows.
            sink.column({QStringLiteral("#fjxx1"), QStringLiteral("#fjxx2"), QStringLiteral("#fjxx3")}, 1345, 760, 80,
                        16, 0, 0);
            break;
        }
        break;
    case 4:
        // Only the bank 01 has its own transfer slip; the others share the form that repeats the
        // slip near the left edge.
        if (a == 1)
            sink.add(kTransfer01);
        else
            sink.add(kTransferOther);
        break;
    case 5:
        if (a == 2)
            sink.add(kRemittance02);
        else
            sink.add(kRemittanceOther);
        break;
    case 6: sink.add(kPaymentIn); break;
    default: break;
    }
    return int(names.size() - before);
}
