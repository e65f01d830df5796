#pragma once
// What the power log parser found in foreignNight() (test_powerLogParser.cpp) before it
// read the log in pieces: one line per row, stretch, notification and the run's result,
// tab-separated, stretches numbered in the order they were stored.

inline constexpr char kForeignNightFindings[] = R"fixture(event	3812828412/2	0	89		0
event	3812828435/2	1	Battery Power		0
event	3812828400/2	14	At Oct 26, 2024 at 11:00 PM, your Mac got too hot and had to take a break to cool down.	SLEEP-UUID	0
event	3812829490/2	0	88		0
event	3812829513/2	1	AC Power		0
event	3812830568/2	0	87		0
event	3812828400/2	14	At Oct 26, 2024 at 11:00 PM, your Mac got too hot and had to take a break to cool down.	SLEEP-UUID	0
event	3812831646/2	0	86		0
event	3812832724/2	0	85		0
event	3812832747/2	1	Battery Power		0
event	3812833802/2	0	84		0
event	3812833825/2	1	AC Power		0
event	3812828400/2	14	At Oct 26, 2024 at 11:00 PM, your Mac got too hot and had to take a break to cool down.	SLEEP-UUID	0
event	3812834880/2	0	83		0
event	3812835958/2	0	82		0
event	3812837036/2	0	81		0
event	3812837059/2	1	Battery Power		0
event	3812828400/2	14	At Oct 26, 2024 at 11:00 PM, your Mac got too hot and had to take a break to cool down.	SLEEP-UUID	0
event	3812838114/2	0	80		0
event	3812838137/2	1	AC Power		0
event	3812839192/2	0	79		0
event	3812840270/2	0	78		0
event	3812828400/2	14	At Oct 26, 2024 at 11:00 PM, your Mac got too hot and had to take a break to cool down.	SLEEP-UUID	0
event	3812841348/2	0	77		0
event	3812841371/2	1	Battery Power		0
event	3812842426/2	0	76		0
event	3812842449/2	1	AC Power		0
event	3812828400/2	14	At Oct 26, 2024 at 11:00 PM, your Mac got too hot and had to take a break to cool down.	SLEEP-UUID	0
event	3812839904/2	0	75		0
event	3812840982/2	0	74		0
event	3812842060/2	0	73		0
event	3812842083/2	1	Battery Power		0
event	3812828400/2	14	At Oct 26, 2024 at 11:00 PM, your Mac got too hot and had to take a break to cool down.	SLEEP-UUID	0
event	3812843138/1	0	72		0
event	3812843161/1	1	AC Power		0
event	3812844216/1	0	71		0
event	3812845294/1	0	70		0
event	3812828400/2	14	At Oct 26, 2024 at 11:00 PM, your Mac got too hot and had to take a break to cool down.	SLEEP-UUID	0
event	3812846372/1	0	69		0
event	3812846395/1	1	Battery Power		0
event	3812847450/1	0	68		0
event	3812847473/1	1	AC Power		0
event	3812828400/2	14	At Oct 26, 2024 at 11:00 PM, your Mac got too hot and had to take a break to cool down.	SLEEP-UUID	0
event	3812848528/1	0	67		0
event	3812849606/1	0	66		0
event	3812850684/1	0	65		0
event	3812850707/1	1	Battery Power		0
event	3812828400/2	14	At Oct 26, 2024 at 11:00 PM, your Mac got too hot and had to take a break to cool down.	SLEEP-UUID	0
event	3812851762/1	0	64		0
event	3812851785/1	1	AC Power		0
event	3812852840/1	0	63		0
event	3794697000/1	0	12		0
event	3794695199/1	0	13		0
event	3794698800/2	0			0
event	3812841000/2	0	7?		0
event	3812857170/1	0	８		0
event	3812857199/1	0	6		0
stretch	EC.LidOpen	THERMAL emergency SLEEP	0	16	3812828481/2	3812828504/2	89	89	Battery Power	SLEEP-UUID
stretch	rtc/AutoWake	Dark Wake Thermal Emergency	16	81	3812829064/2	3812829098/2	89	89	Battery Power	SLEEP-UUID
stretch	Nürnberg		81	143	3812829506/2	3812829647/2	88	88	Battery Power	SLEEP-UUID
stretch	wifibt bluetooth-pcie	Müde' �	81	149	3812829647/2	3812829692/2	88	88	AC Power	SLEEP-UUID
stretch	Bluetooth-Tastatur „Müller“	�leep	149	214	3812830230/2	3812830286/2	88	88	AC Power	SLEEP-UUID
stretch	-26 23:36:46.000 Df powerd[97:2f1e] [com.apple.powerd:sleepWake] DarkWake from Ünknown		214	274	3812830606/2	3812830813/2	87	87	AC Power	SLEEP-UUID
stretch	蓝牙 🔋	Maintenance Sleep'	214	282	3812830813/2	3812830880/2	87	87	AC Power	SLEEP-UUID
stretch	EC.LidOpen	THERMAL emergency SLEEP	282	347	3812831396/2	3812831474/2	87	87	AC Power	SLEEP-UUID
stretch	Nürnberg		347	406	3812831827/2	3812831979/2	86	86	AC Power	SLEEP-UUID
stretch	rtc/AutoWake	Dark Wake Thermal Emergency	347	416	3812831979/2	3812832068/2	86	86	AC Power	SLEEP-UUID
stretch	wifibt bluetooth-pcie	Müde' �	416	482	3812832562/2	3812832662/2	86	86	AC Power	SLEEP-UUID
stretch	Bluetooth-Tastatur „Müller“	�leep	482	548	3812833145/2	3812833256/2	85	85	Battery Power	SLEEP-UUID
stretch	蓝牙 🔋	Maintenance Sleep'	548	615	3812833728/2	3812833850/2	85	84	Battery Power	SLEEP-UUID
stretch	-27 00:33:03.000 Df powerd[97:2f1e] [com.apple.powerd:sleepWake] DarkWake from Ünknown		615	649	3812833983/2	3812834148/2	84	84	AC Power	SLEEP-UUID
stretch	Nürnberg		615	668	3812834148/2	3812834311/2	84	84	AC Power	SLEEP-UUID
stretch	EC.LidOpen	THERMAL emergency SLEEP	615	683	3812834311/2	3812834444/2	84	84	AC Power	SLEEP-UUID
stretch	rtc/AutoWake	Dark Wake Thermal Emergency	683	750	3812834894/2	3812835038/2	83	83	AC Power	SLEEP-UUID
stretch	wifibt bluetooth-pcie	Müde' �	750	815	3812835477/2	3812835632/2	83	83	AC Power	SLEEP-UUID
stretch	Bluetooth-Tastatur „Müller“	�leep	815	883	3812836060/2	3812836226/2	82	82	AC Power	SLEEP-UUID
stretch	Nürnberg		883	929	3812836469/2	3812836643/2	82	82	AC Power	SLEEP-UUID
stretch	蓝牙 🔋	Maintenance Sleep'	883	950	3812836643/2	3812836820/2	82	82	AC Power	SLEEP-UUID
stretch	EC.LidOpen		950	1010	3812837226/2	3812837360/2	81	81	Battery Power	SLEEP-UUID
stretch	-27 01:29:20.000 Df powerd[97:2f1e] [com.apple.powerd:sleepWake] DarkWake from Ünknown	THERMAL emergency SLEEP	950	1017	3812837360/2	3812837414/2	81	81	Battery Power	SLEEP-UUID
stretch	rtc/AutoWake	Dark Wake Thermal Emergency	1017	1083	3812837809/2	3812838008/2	81	81	Battery Power	SLEEP-UUID
stretch	wifibt bluetooth-pcie	Müde' �	1083	1149	3812838392/2	3812838602/2	80	80	AC Power	SLEEP-UUID
stretch	Nürnberg		1149	1192	3812838790/2	3812838975/2	80	80	AC Power	SLEEP-UUID
stretch	Bluetooth-Tastatur „Müller“	�leep	1149	1216	3812838975/2	3812839196/2	80	79	AC Power	SLEEP-UUID
stretch	蓝牙 🔋	Maintenance Sleep'	1216	1282	3812839558/2	3812839790/2	79	79	AC Power	SLEEP-UUID
stretch	EC.LidOpen	THERMAL emergency SLEEP	1282	1349	3812840141/2	3812840384/2	79	78	AC Power	SLEEP-UUID
stretch	NUB.SPMISw3IRQ rtc/Maintenance		1349	1390	3812840724/2	3812840737/2	78	78	AC Power	SLEEP-UUID
stretch	-27 02:25:37.000 Df powerd[97:2f1e] [com.apple.powerd:sleepWake] DarkWake from Ünknown	Dark Wake Thermal Emergency	1349	1417	3812840737/2	3812840978/2	78	78	AC Power	SLEEP-UUID
stretch	Nürnberg		1417	1454	3812841111/2	3812841307/2	78	78	AC Power	SLEEP-UUID
stretch	wifibt bluetooth-pcie	Müde' �	1417	1484	3812841307/2	3812841572/2	78	77	AC Power	SLEEP-UUID
stretch	Bluetooth-Tastatur „Müller“	�leep	1484	1550	3812841890/2	3812842166/2	77	77	Battery Power	SLEEP-UUID
stretch	蓝牙 🔋	Maintenance Sleep'	1550	1617	3812842473/2	3812842760/2	76	76	AC Power	SLEEP-UUID
stretch	EC.LidOpen	THERMAL emergency SLEEP	1617	1683	3812839456/2	3812839754/2	76	76	AC Power	SLEEP-UUID
stretch	Nürnberg		1683	1716	3812839832/2	3812840039/2	76	75	AC Power	SLEEP-UUID
stretch	rtc/AutoWake	Dark Wake Thermal Emergency	1683	1750	3812840039/2	3812840348/2	75	75	AC Power	SLEEP-UUID
stretch	-27 02:21:54.000 Df powerd[97:2f1e] [com.apple.powerd:sleepWake] DarkWake from Ünknown		1750	1782	3812840514/2	3812840622/2	75	75	AC Power	SLEEP-UUID
stretch	wifibt bluetooth-pcie	Müde' �	1750	1817	3812840622/2	3812840942/2	75	75	AC Power	SLEEP-UUID
stretch	Bluetooth-Tastatur „Müller“	�leep	1817	1885	3812841205/2	3812841536/2	74	74	AC Power	SLEEP-UUID
stretch	蓝牙 🔋	Maintenance Sleep'	1885	1951	3812841788/2	3812842130/2	74	73	AC Power	SLEEP-UUID
stretch	Nürnberg		1951	1979	3812842153/2	3812842371/2	73	73	Battery Power	SLEEP-UUID
stretch	EC.LidOpen	THERMAL emergency SLEEP	1951	1982	3812842371/2	3812842394/2	73	73	Battery Power	SLEEP-UUID
stretch	rtc/AutoWake	Dark Wake Thermal Emergency	1982	2048	3812842954/1	3812842988/1	73	73	Battery Power	SLEEP-UUID
stretch	wifibt bluetooth-pcie	Müde' �	2048	2114	3812843537/1	3812843582/1	72	72	AC Power	SLEEP-UUID
stretch	-27 03:18:11.000 Df powerd[97:2f1e] [com.apple.powerd:sleepWake] DarkWake from Ünknown		2114	2174	3812843891/1	3812844120/1	72	72	AC Power	SLEEP-UUID
stretch	Bluetooth-Tastatur „Müller“	�leep	2114	2181	3812844120/1	3812844176/1	72	72	AC Power	SLEEP-UUID
stretch	Nürnberg		2181	2241	3812844474/1	3812844703/1	71	71	AC Power	SLEEP-UUID
stretch	蓝牙 🔋	Maintenance Sleep'	2181	2249	3812844703/1	3812844770/1	71	71	AC Power	SLEEP-UUID
stretch	EC.LidOpen	THERMAL emergency SLEEP	2249	2315	3812845286/1	3812845364/1	71	70	AC Power	SLEEP-UUID
stretch	rtc/AutoWake	Dark Wake Thermal Emergency	2315	2382	3812845869/1	3812845958/1	70	70	AC Power	SLEEP-UUID
stretch	wifibt bluetooth-pcie	Müde' �	2382	2449	3812846452/1	3812846552/1	69	69	Battery Power	SLEEP-UUID
stretch	Nürnberg		2449	2503	3812846795/1	3812847035/1	69	69	Battery Power	SLEEP-UUID
stretch	Bluetooth-Tastatur „Müller“	�leep	2449	2516	3812847035/1	3812847146/1	69	69	Battery Power	SLEEP-UUID
stretch	-27 04:14:28.000 Df powerd[97:2f1e] [com.apple.powerd:sleepWake] DarkWake from Ünknown		2516	2569	3812847268/1	3812847618/1	69	68	Battery Power	SLEEP-UUID
stretch	蓝牙 🔋	Maintenance Sleep'	2516	2583	3812847618/1	3812847740/1	68	68	AC Power	SLEEP-UUID
stretch	EC.LidOpen	THERMAL emergency SLEEP	2583	2649	3812848201/1	3812848334/1	68	68	AC Power	SLEEP-UUID
stretch	rtc/AutoWake	Dark Wake Thermal Emergency	2649	2716	3812848784/1	3812848928/1	67	67	AC Power	SLEEP-UUID
stretch	Nürnberg		2716	2764	3812849116/1	3812849367/1	67	67	AC Power	SLEEP-UUID
stretch	wifibt bluetooth-pcie	Müde' �	2716	2782	3812849367/1	3812849522/1	67	67	AC Power	SLEEP-UUID
stretch	Bluetooth-Tastatur „Müller“	�leep	2782	2849	3812849950/1	3812850116/1	66	66	AC Power	SLEEP-UUID
stretch	蓝牙 🔋		2849	2908	3812850533/1	3812850645/1	66	66	AC Power	SLEEP-UUID
stretch	-27 05:10:45.000 Df powerd[97:2f1e] [com.apple.powerd:sleepWake] DarkWake from Ünknown	Maintenance Sleep'	2849	2917	3812850645/1	3812850710/1	66	65	AC Power	SLEEP-UUID
stretch	EC.LidOpen	THERMAL emergency SLEEP	2917	2983	3812851116/1	3812851304/1	65	65	Battery Power	SLEEP-UUID
stretch	Nürnberg		2983	3028	3812851437/1	3812851699/1	65	65	Battery Power	SLEEP-UUID
stretch	rtc/AutoWake	Dark Wake Thermal Emergency	2983	3050	3812851699/1	3812851898/1	65	64	Battery Power	SLEEP-UUID
stretch	wifibt bluetooth-pcie	Müde' �	3050	3116	3812852282/1	3812852492/1	64	64	AC Power	SLEEP-UUID
stretch	Bluetooth-Tastatur „Müller“	�leep	3116	3183	3812852865/1	3812853086/1	63	63	AC Power	SLEEP-UUID
stretch	long		3183	3225	3812857140/1	3812857200/1	7	6	AC Power	SLEEP-UUID
notification	At Oct 26, 2024 at 11:00 PM, your Mac got too hot and had to take a break to cool down.	14	SLEEP-UUID
notification	At Oct 26, 2024 at 11:00 PM, your Mac got too hot and had to take a break to cool down.	14	SLEEP-UUID
notification	At Oct 26, 2024 at 11:00 PM, your Mac got too hot and had to take a break to cool down.	14	SLEEP-UUID
notification	At Oct 26, 2024 at 11:00 PM, your Mac got too hot and had to take a break to cool down.	14	SLEEP-UUID
notification	At Oct 26, 2024 at 11:00 PM, your Mac got too hot and had to take a break to cool down.	14	SLEEP-UUID
notification	At Oct 26, 2024 at 11:00 PM, your Mac got too hot and had to take a break to cool down.	14	SLEEP-UUID
notification	At Oct 26, 2024 at 11:00 PM, your Mac got too hot and had to take a break to cool down.	14	SLEEP-UUID
notification	At Oct 26, 2024 at 11:00 PM, your Mac got too hot and had to take a break to cool down.	14	SLEEP-UUID
notification	At Oct 26, 2024 at 11:00 PM, your Mac got too hot and had to take a break to cool down.	14	SLEEP-UUID
notification	At Oct 26, 2024 at 11:00 PM, your Mac got too hot and had to take a break to cool down.	14	SLEEP-UUID
result	70	11330	20		0	10	error
)fixture";
