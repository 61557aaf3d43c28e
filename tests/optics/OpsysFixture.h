#pragma once

#include <QString>

namespace kovira::test {

// Two jobs as the lab writes them; job 2 has its own values throughout. Job 1's customer
// carries two phones, job 2's none.
inline QString twoJobs()
{
    return QString::fromUtf8("HEADER LINE\r\n"
             "[J-1001]\r\n"
             "SEGMENT0=|1020210315XYZ|11ignored\r\n"
             "SEGMENT1=|10-0125|11-0050|12090|13025|92 65 mm|06Φακός Α|35 κατεργασία |40|49|58\r\n"
             "SEGMENT2=|10+0050|11-0025|12180|13020|9270|06Φακός Β|35|40|49|58τέλος\r\n"
             "SEGMENT8=|10325|11180\r\n"
             "SEGMENT9=|10310|11175\r\n"
             "SEGMENT10=|04 Σκελετός |05Μαύρο|02X|03Y|09Z\r\n"
             "SEGMENT12=|04 Παπαδόπουλος |05Νίκος|09Οδός 1|1210431|13Αθήνα|14 2101234567 |156944000000\r\n"
             "SEGMENT99=99\r\n"
             "\r\n"
             "[J-1002]\r\n"
             "SEGMENT0=|1020220101\r\n"
             "SEGMENT1=|10+0200|11-0100|12|13000|92\r\n"
             "SEGMENT2=|10+0175|11+0000|1245|13000|92\r\n"
             "SEGMENT8=|10300|11000\r\n"
             "SEGMENT9=|10300|11000\r\n"
             "SEGMENT10=|04Κόκκινο\r\n"
             "SEGMENT12=|04Γεωργίου|05Ελένη\r\n"
             "SEGMENT99=99\r\n"
             "\r\n");
}

} // namespace kovira::test
