#include "reports/model/ReportTemplate.h"

namespace kovira::report {

namespace {
// The layouts a new workstation prints with until RTMs/ holds its own files of that name.
// Fields are the columns of VoucherGet4Print; the VAT analysis reads VouchersVats_pipe.
const char *const invoiceRtm = R"rtm({
 "name": "invoice",
 "page": {
  "size": "A4",
  "orientation": "portrait",
  "margins": [
   10,
   10,
   10,
   10
  ]
 },
 "font": {
  "family": "DejaVu Sans",
  "size": 8
 },
 "bands": [
  {
   "type": "pageHeader",
   "height": 74,
   "objects": [
    {
     "type": "field",
     "x": 0,
     "y": 0,
     "w": 108,
     "h": 6,
     "field": "company_title",
     "font": {
      "size": 12,
      "bold": true
     }
    },
    {
     "type": "field",
     "x": 0,
     "y": 6,
     "w": 108,
     "h": 4,
     "field": "company_Job"
    },
    {
     "type": "field",
     "x": 0,
     "y": 10,
     "w": 70,
     "h": 4,
     "field": "company_address"
    },
    {
     "type": "field",
     "x": 70,
     "y": 10,
     "w": 38,
     "h": 4,
     "field": "company_city"
    },
    {
     "type": "label",
     "x": 0,
     "y": 14,
     "w": 12,
     "h": 4,
     "text": "Α.Φ.Μ.:",
     "dataField": "company_afm"
    },
    {
     "type": "field",
     "x": 12,
     "y": 14,
     "w": 30,
     "h": 4,
     "field": "company_afm"
    },
    {
     "type": "label",
     "x": 42,
     "y": 14,
     "w": 12,
     "h": 4,
     "text": "Δ.Ο.Υ.:",
     "dataField": "Doy_title_1"
    },
    {
     "type": "field",
     "x": 54,
     "y": 14,
     "w": 54,
     "h": 4,
     "field": "Doy_title_1"
    },
    {
     "type": "label",
     "x": 0,
     "y": 18,
     "w": 12,
     "h": 4,
     "text": "ΤΗΛ.:",
     "dataField": "company_phone1"
    },
    {
     "type": "field",
     "x": 12,
     "y": 18,
     "w": 50,
     "h": 4,
     "field": "company_phone1"
    },
    {
     "type": "label",
     "name": "PaperTitle",
     "x": 110,
     "y": 0,
     "w": 80,
     "h": 7,
     "text": "",
     "align": "right",
     "wrap": true,
     "font": {
      "size": 7,
      "bold": true
     }
    },
    {
     "type": "rect",
     "x": 110,
     "y": 7,
     "w": 80,
     "h": 25
    },
    {
     "type": "field",
     "x": 111,
     "y": 8,
     "w": 78,
     "h": 6,
     "field": "vouchercode_description",
     "align": "center",
     "font": {
      "size": 10,
      "bold": true
     }
    },
    {
     "type": "label",
     "x": 112,
     "y": 14,
     "w": 26,
     "h": 4,
     "text": "ΣΕΙΡΑ"
    },
    {
     "type": "field",
     "x": 138,
     "y": 14,
     "w": 50,
     "h": 4,
     "field": "VoucherCodeShop_Series",
     "font": {
      "bold": true
     }
    },
    {
     "type": "label",
     "x": 112,
     "y": 18,
     "w": 26,
     "h": 4,
     "text": "ΑΡΙΘΜΟΣ"
    },
    {
     "type": "field",
     "x": 138,
     "y": 18,
     "w": 50,
     "h": 4,
     "field": "voucher_number",
     "font": {
      "bold": true
     }
    },
    {
     "type": "label",
     "x": 112,
     "y": 22,
     "w": 26,
     "h": 4,
     "text": "ΗΜΕΡΟΜΗΝΙΑ"
    },
    {
     "type": "field",
     "x": 138,
     "y": 22,
     "w": 50,
     "h": 4,
     "field": "voucher_date",
     "format": "date",
     "font": {
      "bold": true
     }
    },
    {
     "type": "label",
     "x": 112,
     "y": 26,
     "w": 26,
     "h": 4,
     "text": "ΩΡΑ"
    },
    {
     "type": "field",
     "x": 138,
     "y": 26,
     "w": 50,
     "h": 4,
     "field": "New_Voucher_Time"
    },
    {
     "type": "rect",
     "x": 0,
     "y": 34,
     "w": 190,
     "h": 32
    },
    {
     "type": "label",
     "x": 1,
     "y": 35.0,
     "w": 22,
     "h": 3.4,
     "text": "ΚΩΔΙΚΟΣ",
     "dataField": "customer_code",
     "font": {
      "size": 7
     }
    },
    {
     "type": "field",
     "x": 23,
     "y": 35.0,
     "w": 72,
     "h": 3.4,
     "field": "customer_code",
     "font": {
      "size": 7,
      "bold": true
     }
    },
    {
     "type": "label",
     "x": 1,
     "y": 38.4,
     "w": 22,
     "h": 3.4,
     "text": "ΕΠΩΝΥΜΙΑ",
     "dataField": "Customer_FullName",
     "font": {
      "size": 7
     }
    },
    {
     "type": "field",
     "x": 23,
     "y": 38.4,
     "w": 72,
     "h": 3.4,
     "field": "Customer_FullName",
     "font": {
      "size": 7,
      "bold": true
     }
    },
    {
     "type": "label",
     "x": 1,
     "y": 41.8,
     "w": 22,
     "h": 3.4,
     "text": "ΕΠΑΓΓΕΛΜΑ",
     "dataField": "job_title",
     "font": {
      "size": 7
     }
    },
    {
     "type": "field",
     "x": 23,
     "y": 41.8,
     "w": 72,
     "h": 3.4,
     "field": "job_title",
     "font": {
      "size": 7,
      "bold": true
     }
    },
    {
     "type": "label",
     "x": 1,
     "y": 45.2,
     "w": 22,
     "h": 3.4,
     "text": "ΔΙΕΥΘΥΝΣΗ",
     "dataField": "customer_address",
     "font": {
      "size": 7
     }
    },
    {
     "type": "field",
     "x": 23,
     "y": 45.2,
     "w": 72,
     "h": 3.4,
     "field": "customer_address",
     "font": {
      "size": 7,
      "bold": true
     }
    },
    {
     "type": "label",
     "x": 1,
     "y": 48.6,
     "w": 22,
     "h": 3.4,
     "text": "ΠΕΡΙΟΧΗ",
     "dataField": "customer_district",
     "font": {
      "size": 7
     }
    },
    {
     "type": "field",
     "x": 23,
     "y": 48.6,
     "w": 72,
     "h": 3.4,
     "field": "customer_district",
     "font": {
      "size": 7,
      "bold": true
     }
    },
    {
     "type": "label",
     "x": 1,
     "y": 52.0,
     "w": 22,
     "h": 3.4,
     "text": "ΠΟΛΗ / Τ.Κ.",
     "dataField": "customer_city",
     "font": {
      "size": 7
     }
    },
    {
     "type": "field",
     "x": 23,
     "y": 52.0,
     "w": 52,
     "h": 3.4,
     "field": "customer_city",
     "font": {
      "size": 7,
      "bold": true
     }
    },
    {
     "type": "field",
     "x": 75,
     "y": 52.0,
     "w": 20,
     "h": 3.4,
     "field": "customer_zipcode",
     "font": {
      "size": 7,
      "bold": true
     }
    },
    {
     "type": "label",
     "x": 1,
     "y": 55.4,
     "w": 22,
     "h": 3.4,
     "text": "ΤΗΛΕΦΩΝΟ",
     "dataField": "customer_phone1",
     "font": {
      "size": 7
     }
    },
    {
     "type": "field",
     "x": 23,
     "y": 55.4,
     "w": 72,
     "h": 3.4,
     "field": "customer_phone1",
     "font": {
      "size": 7,
      "bold": true
     }
    },
    {
     "type": "label",
     "x": 1,
     "y": 58.8,
     "w": 22,
     "h": 3.4,
     "text": "Α.Φ.Μ.",
     "dataField": "customer_afm",
     "font": {
      "size": 7
     }
    },
    {
     "type": "field",
     "x": 23,
     "y": 58.8,
     "w": 72,
     "h": 3.4,
     "field": "customer_afm",
     "font": {
      "size": 7,
      "bold": true
     }
    },
    {
     "type": "label",
     "x": 1,
     "y": 62.2,
     "w": 22,
     "h": 3.4,
     "text": "Δ.Ο.Υ.",
     "dataField": "Doy_title",
     "font": {
      "size": 7
     }
    },
    {
     "type": "field",
     "x": 23,
     "y": 62.2,
     "w": 72,
     "h": 3.4,
     "field": "Doy_title",
     "font": {
      "size": 7,
      "bold": true
     }
    },
    {
     "type": "label",
     "x": 97,
     "y": 35.0,
     "w": 30,
     "h": 3.4,
     "text": "ΠΩΛΗΤΗΣ",
     "dataField": "Salesman_Name",
     "font": {
      "size": 7
     }
    },
    {
     "type": "field",
     "x": 127,
     "y": 35.0,
     "w": 62,
     "h": 3.4,
     "field": "Salesman_Name",
     "font": {
      "size": 7,
      "bold": true
     }
    },
    {
     "type": "label",
     "x": 97,
     "y": 38.4,
     "w": 30,
     "h": 3.4,
     "text": "ΤΡΟΠΟΣ ΑΠΟΣΤΟΛΗΣ",
     "dataField": "ShipmentWays_Title",
     "font": {
      "size": 7
     }
    },
    {
     "type": "field",
     "x": 127,
     "y": 38.4,
     "w": 62,
     "h": 3.4,
     "field": "ShipmentWays_Title",
     "font": {
      "size": 7,
      "bold": true
     }
    },
    {
     "type": "label",
     "x": 97,
     "y": 41.8,
     "w": 30,
     "h": 3.4,
     "text": "ΤΡΟΠΟΣ ΠΛΗΡΩΜΗΣ",
     "dataField": "PaymentWay_Title",
     "font": {
      "size": 7
     }
    },
    {
     "type": "field",
     "x": 127,
     "y": 41.8,
     "w": 62,
     "h": 3.4,
     "field": "PaymentWay_Title",
     "font": {
      "size": 7,
      "bold": true
     }
    },
    {
     "type": "label",
     "x": 97,
     "y": 45.2,
     "w": 30,
     "h": 3.4,
     "text": "ΑΠΟΘΗΚΗ",
     "dataField": "Storage_Title",
     "font": {
      "size": 7
     }
    },
    {
     "type": "field",
     "x": 127,
     "y": 45.2,
     "w": 62,
     "h": 3.4,
     "field": "Storage_Title",
     "font": {
      "size": 7,
      "bold": true
     }
    },
    {
     "type": "label",
     "x": 97,
     "y": 48.6,
     "w": 30,
     "h": 3.4,
     "text": "ΚΑΘΕΣΤΩΣ Φ.Π.Α.",
     "dataField": "vatstate_title",
     "font": {
      "size": 7
     }
    },
    {
     "type": "field",
     "x": 127,
     "y": 48.6,
     "w": 62,
     "h": 3.4,
     "field": "vatstate_title",
     "font": {
      "size": 7,
      "bold": true
     }
    },
    {
     "type": "label",
     "x": 97,
     "y": 52.0,
     "w": 30,
     "h": 3.4,
     "text": "ΣΚΟΠΟΣ ΔΙΑΚΙΝΗΣΗΣ",
     "dataField": "Whymove_Title",
     "font": {
      "size": 7
     }
    },
    {
     "type": "field",
     "x": 127,
     "y": 52.0,
     "w": 62,
     "h": 3.4,
     "field": "Whymove_Title",
     "font": {
      "size": 7,
      "bold": true
     }
    },
    {
     "type": "label",
     "x": 97,
     "y": 55.4,
     "w": 30,
     "h": 3.4,
     "text": "ΤΟΠΟΣ ΦΟΡΤΩΣΗΣ",
     "dataField": "voucher_loadingPlace",
     "font": {
      "size": 7
     }
    },
    {
     "type": "field",
     "x": 127,
     "y": 55.4,
     "w": 62,
     "h": 3.4,
     "field": "voucher_loadingPlace",
     "font": {
      "size": 7,
      "bold": true
     }
    },
    {
     "type": "label",
     "x": 97,
     "y": 58.8,
     "w": 30,
     "h": 3.4,
     "text": "ΤΟΠΟΣ ΠΡΟΟΡΙΣΜΟΥ",
     "dataField": "voucher_DestinationPlace",
     "font": {
      "size": 7
     }
    },
    {
     "type": "field",
     "x": 127,
     "y": 58.8,
     "w": 62,
     "h": 3.4,
     "field": "voucher_DestinationPlace",
     "font": {
      "size": 7,
      "bold": true
     }
    },
    {
     "type": "label",
     "x": 97,
     "y": 62.2,
     "w": 30,
     "h": 3.4,
     "text": "ΣΧΕΤΙΚΟ",
     "dataField": "Sxetiko",
     "font": {
      "size": 7
     }
    },
    {
     "type": "field",
     "x": 127,
     "y": 62.2,
     "w": 62,
     "h": 3.4,
     "field": "Sxetiko",
     "font": {
      "size": 7,
      "bold": true
     }
    },
    {
     "type": "label",
     "x": 0,
     "y": 68,
     "w": 22,
     "h": 5,
     "text": "ΚΩΔΙΚΟΣ",
     "frame": true,
     "align": "center",
     "dataField": "product_code",
     "font": {
      "size": 6,
      "bold": true
     }
    },
    {
     "type": "label",
     "x": 22,
     "y": 68,
     "w": 52,
     "h": 5,
     "text": "ΠΕΡΙΓΡΑΦΗ",
     "frame": true,
     "align": "center",
     "dataField": "Product_Description",
     "font": {
      "size": 6,
      "bold": true
     }
    },
    {
     "type": "label",
     "x": 74,
     "y": 68,
     "w": 10,
     "h": 5,
     "text": "Μ.Μ.",
     "frame": true,
     "align": "center",
     "dataField": "measure_Title",
     "font": {
      "size": 6,
      "bold": true
     }
    },
    {
     "type": "label",
     "x": 84,
     "y": 68,
     "w": 16,
     "h": 5,
     "text": "ΠΟΣΟΤΗΤΑ",
     "frame": true,
     "align": "center",
     "dataField": "voucherdetail_quantity",
     "font": {
      "size": 6,
      "bold": true
     }
    },
    {
     "type": "label",
     "x": 100,
     "y": 68,
     "w": 16,
     "h": 5,
     "text": "ΤΙΜΗ",
     "frame": true,
     "align": "center",
     "dataField": "voucherdetail_productprice",
     "font": {
      "size": 6,
      "bold": true
     }
    },
    {
     "type": "label",
     "x": 116,
     "y": 68,
     "w": 18,
     "h": 5,
     "text": "ΑΞΙΑ",
     "frame": true,
     "align": "center",
     "dataField": "VoucherDetail_ValueBeforeDiscount",
     "font": {
      "size": 6,
      "bold": true
     }
    },
    {
     "type": "label",
     "x": 134,
     "y": 68,
     "w": 12,
     "h": 5,
     "text": "ΕΚΠ.%",
     "frame": true,
     "align": "center",
     "dataField": "VoucherDetail_FinalDiscountPercentage",
     "font": {
      "size": 6,
      "bold": true
     }
    },
    {
     "type": "label",
     "x": 146,
     "y": 68,
     "w": 14,
     "h": 5,
     "text": "ΕΚΠΤΩΣΗ",
     "frame": true,
     "align": "center",
     "dataField": "voucherdetail_discountvalue",
     "font": {
      "size": 6,
      "bold": true
     }
    },
    {
     "type": "label",
     "x": 160,
     "y": 68,
     "w": 10,
     "h": 5,
     "text": "Φ.Π.Α.%",
     "frame": true,
     "align": "center",
     "dataField": "voucherdetail_vatstate_percentage",
     "font": {
      "size": 6,
      "bold": true
     }
    },
    {
     "type": "label",
     "x": 170,
     "y": 68,
     "w": 20,
     "h": 5,
     "text": "ΚΑΘ. ΑΞΙΑ",
     "frame": true,
     "align": "center",
     "dataField": "VoucherDetail_ValueAfterDiscount",
     "font": {
      "size": 6,
      "bold": true
     }
    }
   ]
  },
  {
   "type": "detail",
   "height": 4.5,
   "objects": [
    {
     "type": "field",
     "x": 0,
     "y": 0,
     "w": 22,
     "h": 4.5,
     "field": "product_code",
     "align": "left"
    },
    {
     "type": "field",
     "x": 22,
     "y": 0,
     "w": 52,
     "h": 4.5,
     "field": "Product_Description",
     "align": "left"
    },
    {
     "type": "field",
     "x": 74,
     "y": 0,
     "w": 10,
     "h": 4.5,
     "field": "measure_Title",
     "align": "left"
    },
    {
     "type": "field",
     "x": 84,
     "y": 0,
     "w": 16,
     "h": 4.5,
     "field": "voucherdetail_quantity",
     "align": "right",
     "format": "#,0.00"
    },
    {
     "type": "field",
     "x": 100,
     "y": 0,
     "w": 16,
     "h": 4.5,
     "field": "voucherdetail_productprice",
     "align": "right",
     "format": "#,0.00"
    },
    {
     "type": "field",
     "x": 116,
     "y": 0,
     "w": 18,
     "h": 4.5,
     "field": "VoucherDetail_ValueBeforeDiscount",
     "align": "right",
     "format": "#,0.00"
    },
    {
     "type": "field",
     "x": 134,
     "y": 0,
     "w": 12,
     "h": 4.5,
     "field": "VoucherDetail_FinalDiscountPercentage",
     "align": "right",
     "format": "#,0.00"
    },
    {
     "type": "field",
     "x": 146,
     "y": 0,
     "w": 14,
     "h": 4.5,
     "field": "voucherdetail_discountvalue",
     "align": "right",
     "format": "#,0.00"
    },
    {
     "type": "field",
     "x": 160,
     "y": 0,
     "w": 10,
     "h": 4.5,
     "field": "voucherdetail_vatstate_percentage",
     "align": "right",
     "format": "0"
    },
    {
     "type": "field",
     "x": 170,
     "y": 0,
     "w": 20,
     "h": 4.5,
     "field": "VoucherDetail_ValueAfterDiscount",
     "align": "right",
     "format": "#,0.00"
    }
   ]
  },
  {
   "type": "pageFooter",
   "height": 58,
   "objects": [
    {
     "type": "line",
     "x": 0,
     "y": 0,
     "w": 190,
     "h": 0
    },
    {
     "type": "label",
     "x": 0,
     "y": 1,
     "w": 26,
     "h": 4,
     "text": "ΠΑΡΑΤΗΡΗΣΕΙΣ:",
     "dataField": "voucher_info",
     "font": {
      "bold": true
     }
    },
    {
     "type": "field",
     "x": 26,
     "y": 1,
     "w": 84,
     "h": 8,
     "field": "voucher_info",
     "wrap": true,
     "valign": "top"
    },
    {
     "type": "subreport",
     "name": "VouchersVats_sub",
     "pipeline": "VouchersVats_pipe",
     "x": 0,
     "y": 10,
     "w": 100,
     "h": 4,
     "bands": [
      {
       "type": "pageHeader",
       "height": 4,
       "objects": [
        {
         "type": "label",
         "x": 0,
         "y": 0,
         "w": 100,
         "h": 4,
         "text": "ΑΝΑΛΥΣΗ ΥΠΟΛΟΓΙΣΜΟΥ Φ.Π.Α",
         "font": {
          "bold": true
         }
        }
       ]
      },
      {
       "type": "pageHeader",
       "height": 4,
       "objects": [
        {
         "type": "label",
         "x": 0,
         "y": 0,
         "w": 40,
         "h": 4,
         "text": "ΚΑΘΑΡΗ ΑΞΙΑ",
         "frame": true,
         "align": "center"
        },
        {
         "type": "label",
         "x": 40,
         "y": 0,
         "w": 20,
         "h": 4,
         "text": "Φ.Π.Α.%",
         "frame": true,
         "align": "center"
        },
        {
         "type": "label",
         "x": 60,
         "y": 0,
         "w": 40,
         "h": 4,
         "text": "ΑΞΙΑ Φ.Π.Α.",
         "frame": true,
         "align": "center"
        }
       ]
      },
      {
       "type": "detail",
       "height": 4,
       "objects": [
        {
         "type": "field",
         "x": 0,
         "y": 0,
         "w": 40,
         "h": 4,
         "field": "VoucherVat_NetValue",
         "format": "#,0.00",
         "align": "right",
         "frame": true
        },
        {
         "type": "field",
         "x": 40,
         "y": 0,
         "w": 20,
         "h": 4,
         "field": "VoucherVat_VatPercentage",
         "format": "0",
         "align": "right",
         "frame": true,
         "suffix": "%"
        },
        {
         "type": "field",
         "x": 60,
         "y": 0,
         "w": 40,
         "h": 4,
         "field": "VoucherVat_VatValue",
         "format": "#,0.00",
         "align": "right",
         "frame": true
        }
       ]
      },
      {
       "type": "summary",
       "height": 4,
       "objects": [
        {
         "type": "field",
         "x": 0,
         "y": 0,
         "w": 40,
         "h": 4,
         "field": "VoucherVat_NetValue",
         "aggregate": "sum",
         "format": "#,0.00",
         "align": "right",
         "frame": true,
         "font": {
          "bold": true
         }
        },
        {
         "type": "label",
         "x": 40,
         "y": 0,
         "w": 20,
         "h": 4,
         "text": "ΣΥΝΟΛΟ",
         "frame": true,
         "align": "center"
        },
        {
         "type": "field",
         "x": 60,
         "y": 0,
         "w": 40,
         "h": 4,
         "field": "VoucherVat_VatValue",
         "aggregate": "sum",
         "format": "#,0.00",
         "align": "right",
         "frame": true,
         "font": {
          "bold": true
         }
        }
       ]
      }
     ]
    },
    {
     "type": "label",
     "x": 120,
     "y": 2,
     "w": 40,
     "h": 5,
     "text": "ΑΞΙΑ ΠΡΟ ΕΚΠΤΩΣΗΣ:",
     "frame": true,
     "font": {},
     "dataField": "Sum_VoucherDetail_ValueBeforeDiscount"
    },
    {
     "type": "field",
     "x": 160,
     "y": 2,
     "w": 30,
     "h": 5,
     "field": "Sum_VoucherDetail_ValueBeforeDiscount",
     "format": "#,0.00",
     "align": "right",
     "frame": true,
     "font": {}
    },
    {
     "type": "label",
     "x": 120,
     "y": 7,
     "w": 40,
     "h": 5,
     "text": "ΕΚΠΤΩΣΗ:",
     "frame": true,
     "font": {},
     "dataField": "voucher_netdiscountvalue"
    },
    {
     "type": "field",
     "x": 160,
     "y": 7,
     "w": 30,
     "h": 5,
     "field": "voucher_netdiscountvalue",
     "format": "#,0.00",
     "align": "right",
     "frame": true,
     "font": {}
    },
    {
     "type": "label",
     "x": 120,
     "y": 12,
     "w": 40,
     "h": 5,
     "text": "ΑΞΙΑ ΜΕΤΑ ΤΗΝ ΕΚΠΤΩΣΗ:",
     "frame": true,
     "font": {},
     "dataField": "Sum_VoucherDetail_ValueAfterDiscount"
    },
    {
     "type": "field",
     "x": 160,
     "y": 12,
     "w": 30,
     "h": 5,
     "field": "Sum_VoucherDetail_ValueAfterDiscount",
     "format": "#,0.00",
     "align": "right",
     "frame": true,
     "font": {}
    },
    {
     "type": "label",
     "x": 120,
     "y": 17,
     "w": 40,
     "h": 5,
     "text": "ΑΞΙΑ Φ.Π.Α:",
     "frame": true,
     "font": {},
     "dataField": "voucher_vatvalue"
    },
    {
     "type": "field",
     "x": 160,
     "y": 17,
     "w": 30,
     "h": 5,
     "field": "voucher_vatvalue",
     "format": "#,0.00",
     "align": "right",
     "frame": true,
     "font": {}
    },
    {
     "type": "label",
     "x": 120,
     "y": 22,
     "w": 40,
     "h": 5,
     "text": "ΤΕΛΙΚΗ ΑΞΙΑ:",
     "frame": true,
     "font": {
      "bold": true
     },
     "dataField": "voucher_totalvalue"
    },
    {
     "type": "field",
     "x": 160,
     "y": 22,
     "w": 30,
     "h": 5,
     "field": "voucher_totalvalue",
     "format": "#,0.00",
     "align": "right",
     "frame": true,
     "font": {
      "bold": true
     }
    },
    {
     "type": "label",
     "x": 0,
     "y": 40,
     "w": 24,
     "h": 4,
     "text": "ΟΛΟΓΡΑΦΩΣ:",
     "font": {
      "bold": true
     },
     "dataField": "voucher_totalvalue"
    },
    {
     "type": "field",
     "x": 24,
     "y": 40,
     "w": 166,
     "h": 8,
     "field": "TotalInWords_GR",
     "wrap": true,
     "valign": "top",
     "dataField": "voucher_totalvalue"
    },
    {
     "type": "label",
     "x": 0,
     "y": 49,
     "w": 42,
     "h": 4,
     "text": "ΦΟΡΟΛΟΓΙΚΗ ΣΗΜΑΝΣΗ:",
     "font": {
      "bold": true
     }
    },
    {
     "type": "field",
     "x": 42,
     "y": 49,
     "w": 148,
     "h": 4,
     "field": "voucher_FHM_Code"
    },
    {
     "type": "label",
     "name": "VoucherFooterOnlyLastPage",
     "x": 120,
     "y": 30,
     "w": 70,
     "h": 5,
     "text": "ΣΕ ΜΕΤΑΦΟΡΑ ΣΤΗΝ ΕΠΟΜΕΝΗ ΣΕΛΙΔΑ",
     "align": "right",
     "font": {
      "italic": true
     }
    },
    {
     "type": "label",
     "x": 130,
     "y": 54,
     "w": 60,
     "h": 4,
     "text": "Σελίδα {page} από {pages}",
     "align": "right"
    }
   ]
  }
 ]
})rtm";

const char *const envelopeRtm = R"rtm({
 "name": "envelope",
 "page": {
  "size": [
   220,
   110
  ],
  "orientation": "portrait",
  "margins": [
   5,
   5,
   5,
   5
  ]
 },
 "font": {
  "family": "DejaVu Sans",
  "size": 9
 },
 "bands": [
  {
   "type": "pageHeader",
   "height": 100,
   "objects": [
    {
     "type": "field",
     "x": 5,
     "y": 5,
     "w": 110,
     "h": 5,
     "field": "company_title",
     "font": {
      "size": 10,
      "bold": true
     }
    },
    {
     "type": "field",
     "x": 5,
     "y": 10,
     "w": 110,
     "h": 4,
     "field": "company_address"
    },
    {
     "type": "field",
     "x": 5,
     "y": 14,
     "w": 60,
     "h": 4,
     "field": "company_city"
    },
    {
     "type": "field",
     "x": 65,
     "y": 14,
     "w": 30,
     "h": 4,
     "field": "company_zipcode"
    },
    {
     "type": "field",
     "x": 5,
     "y": 20,
     "w": 110,
     "h": 4,
     "field": "Parastatiko"
    },
    {
     "type": "label",
     "x": 100,
     "y": 50,
     "w": 20,
     "h": 5,
     "text": "ΠΡΟΣ:",
     "font": {
      "bold": true
     }
    },
    {
     "type": "field",
     "x": 120,
     "y": 50,
     "w": 95,
     "h": 6,
     "field": "Customer_FullName",
     "font": {
      "size": 11,
      "bold": true
     }
    },
    {
     "type": "field",
     "x": 120,
     "y": 56,
     "w": 95,
     "h": 5,
     "field": "customer_address",
     "font": {
      "size": 10
     }
    },
    {
     "type": "field",
     "x": 120,
     "y": 61,
     "w": 30,
     "h": 5,
     "field": "customer_zipcode",
     "font": {
      "size": 10
     }
    },
    {
     "type": "field",
     "x": 150,
     "y": 61,
     "w": 65,
     "h": 5,
     "field": "customer_city",
     "font": {
      "size": 10
     }
    },
    {
     "type": "label",
     "name": "sub_makran",
     "x": 5,
     "y": 95,
     "w": 30,
     "h": 5,
     "text": "ΜΑΚΡΙΑ",
     "frame": true,
     "align": "center",
     "visible": false
    },
    {
     "type": "label",
     "name": "sub_mesaia",
     "x": 37,
     "y": 95,
     "w": 30,
     "h": 5,
     "text": "ΜΕΣΑΙΑ",
     "frame": true,
     "align": "center",
     "visible": false
    },
    {
     "type": "label",
     "name": "sub_plhsion",
     "x": 69,
     "y": 95,
     "w": 30,
     "h": 5,
     "text": "ΚΟΝΤΙΝΗ",
     "frame": true,
     "align": "center",
     "visible": false
    },
    {
     "type": "label",
     "name": "sub_polyestiaka",
     "x": 101,
     "y": 95,
     "w": 30,
     "h": 5,
     "text": "ΠΟΛΥΕΣΤΙΑΚΟΙ",
     "frame": true,
     "align": "center",
     "visible": false
    },
    {
     "type": "label",
     "name": "sub_fakoi",
     "x": 133,
     "y": 95,
     "w": 30,
     "h": 5,
     "text": "ΦΑΚΟΙ ΕΠΑΦΗΣ",
     "frame": true,
     "align": "center",
     "visible": false
    },
    {
     "type": "label",
     "name": "sub_sun",
     "x": 165,
     "y": 95,
     "w": 30,
     "h": 5,
     "text": "ΗΛΙΟΥ",
     "frame": true,
     "align": "center",
     "visible": false
    }
   ]
  }
 ]
})rtm";
} // namespace

QByteArray ReportTemplates::builtIn(const QString &name)
{
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("invoice.rtm"))
        return QByteArray(invoiceRtm);
    if (n == QLatin1String("envelope.rtm"))
        return QByteArray(envelopeRtm);
    return {};
}

QStringList ReportTemplates::builtInNames() { return {QStringLiteral("invoice.rtm"), QStringLiteral("envelope.rtm")}; }

} // namespace kovira::report
