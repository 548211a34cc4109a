<FileInfo>
	<FileType>TIRAX KYV SYSTEM FILE</FileType>
	<ProgramVersion>2.0.0</ProgramVersion>
	<FileVersion>1</FileVersion>
</FileInfo>
<System>
	<ID>TYPE2KyvsimPlant</ID>
	<Name>Simulated plant</Name>
	<NetworkCount>1</NetworkCount>
	<ModemCount>4</ModemCount>
	<SettingsShown>1</SettingsShown>
	<MonitoringSettings>
		<CycleDelay>5</CycleDelay>
		<MsgDelay>1</MsgDelay>
		<DataCacheSize>600</DataCacheSize>
		<Advanced>0</Advanced>
		<LogDir>/tmp/</LogDir>
		<Online>0</Online>
		<UseCustomConnections>0</UseCustomConnections>
		<ActionPrefix >actions</ActionPrefix >
		<AlarmPrefix>alarms</AlarmPrefix>
		<CommPrefix>varovuza</CommPrefix>
		<TriggePrefix>triggers</TriggePrefix>
		<PolledIDs>
			<PolledID>1.80</PolledID>
			<PolledID>1.83</PolledID>
			<PolledID>1.111</PolledID>
			<PolledID>1.3086</PolledID>
		</PolledIDs>
		<PollList>
			<PollItem>
				<NetworkID>KYVSIM</NetworkID>
				<NetworkName>Simulated network</NetworkName>
				<MasterPort>localhost:55555:COM1</MasterPort>
				<TargetType>Modem</TargetType>
				<TargetID>TYPE0Kyvsim.ControlRoom</TargetID>
				<KYVID>1.80</KYVID>
				<CommandType>GETVAL</CommandType>
				<Value></Value>
				<Timeout>3000</Timeout>
				<DirectIP>0</DirectIP>
			</PollItem>
			<PollItem>
				<NetworkID>KYVSIM</NetworkID>
				<NetworkName>Simulated network</NetworkName>
				<MasterPort>localhost:55555:COM1</MasterPort>
				<TargetType>Modem</TargetType>
				<TargetID>TYPE0Kyvsim.PumpingStation</TargetID>
				<KYVID>1.80</KYVID>
				<CommandType>GETVAL</CommandType>
				<Value></Value>
				<Timeout>3000</Timeout>
				<DirectIP>0</DirectIP>
			</PollItem>
			<PollItem>
				<NetworkID>KYVSIM</NetworkID>
				<NetworkName>Simulated network</NetworkName>
				<MasterPort>localhost:55555:COM1</MasterPort>
				<TargetType>Modem</TargetType>
				<TargetID>TYPE0Kyvsim.Reservoir</TargetID>
				<KYVID>1.80</KYVID>
				<CommandType>GETVAL</CommandType>
				<Value></Value>
				<Timeout>6000</Timeout>
				<DirectIP>0</DirectIP>
			</PollItem>
			<PollItem>
				<NetworkID>KYVSIM</NetworkID>
				<NetworkName>Simulated network</NetworkName>
				<MasterPort>localhost:55555:COM1</MasterPort>
				<TargetType>Modem</TargetType>
				<TargetID>TYPE0Kyvsim.WeakLink</TargetID>
				<KYVID>1.80</KYVID>
				<CommandType>GETVAL</CommandType>
				<Value></Value>
				<Timeout>6000</Timeout>
				<DirectIP>0</DirectIP>
			</PollItem>
			<PollItem>
				<NetworkID>KYVSIM</NetworkID>
				<NetworkName>Simulated network</NetworkName>
				<MasterPort>localhost:55555:COM1</MasterPort>
				<TargetType>Modem</TargetType>
				<TargetID>TYPE0Kyvsim.ControlRoom</TargetID>
				<KYVID>1.83</KYVID>
				<CommandType>GETVAL</CommandType>
				<Value></Value>
				<Timeout>3000</Timeout>
				<DirectIP>0</DirectIP>
			</PollItem>
			<PollItem>
				<NetworkID>KYVSIM</NetworkID>
				<NetworkName>Simulated network</NetworkName>
				<MasterPort>localhost:55555:COM1</MasterPort>
				<TargetType>Modem</TargetType>
				<TargetID>TYPE0Kyvsim.PumpingStation</TargetID>
				<KYVID>1.83</KYVID>
				<CommandType>GETVAL</CommandType>
				<Value></Value>
				<Timeout>3000</Timeout>
				<DirectIP>0</DirectIP>
			</PollItem>
			<PollItem>
				<NetworkID>KYVSIM</NetworkID>
				<NetworkName>Simulated network</NetworkName>
				<MasterPort>localhost:55555:COM1</MasterPort>
				<TargetType>Modem</TargetType>
				<TargetID>TYPE0Kyvsim.Reservoir</TargetID>
				<KYVID>1.83</KYVID>
				<CommandType>GETVAL</CommandType>
				<Value></Value>
				<Timeout>6000</Timeout>
				<DirectIP>0</DirectIP>
			</PollItem>
			<PollItem>
				<NetworkID>KYVSIM</NetworkID>
				<NetworkName>Simulated network</NetworkName>
				<MasterPort>localhost:55555:COM1</MasterPort>
				<TargetType>Modem</TargetType>
				<TargetID>TYPE0Kyvsim.WeakLink</TargetID>
				<KYVID>1.83</KYVID>
				<CommandType>GETVAL</CommandType>
				<Value></Value>
				<Timeout>6000</Timeout>
				<DirectIP>0</DirectIP>
			</PollItem>
			<PollItem>
				<NetworkID>KYVSIM</NetworkID>
				<NetworkName>Simulated network</NetworkName>
				<MasterPort>localhost:55555:COM1</MasterPort>
				<TargetType>Modem</TargetType>
				<TargetID>TYPE0Kyvsim.PumpingStation</TargetID>
				<KYVID>1.111</KYVID>
				<CommandType>GETVAL</CommandType>
				<Value></Value>
				<Timeout>3000</Timeout>
				<DirectIP>0</DirectIP>
			</PollItem>
			<PollItem>
				<NetworkID>KYVSIM</NetworkID>
				<NetworkName>Simulated network</NetworkName>
				<MasterPort>localhost:55555:COM1</MasterPort>
				<TargetType>Modem</TargetType>
				<TargetID>TYPE0Kyvsim.Reservoir</TargetID>
				<KYVID>1.111</KYVID>
				<CommandType>GETVAL</CommandType>
				<Value></Value>
				<Timeout>6000</Timeout>
				<DirectIP>0</DirectIP>
			</PollItem>
			<PollItem>
				<NetworkID>KYVSIM</NetworkID>
				<NetworkName>Simulated network</NetworkName>
				<MasterPort>localhost:55555:COM1</MasterPort>
				<TargetType>Modem</TargetType>
				<TargetID>TYPE0Kyvsim.WeakLink</TargetID>
				<KYVID>1.111</KYVID>
				<CommandType>GETVAL</CommandType>
				<Value></Value>
				<Timeout>6000</Timeout>
				<DirectIP>0</DirectIP>
			</PollItem>
			<PollItem>
				<NetworkID>KYVSIM</NetworkID>
				<NetworkName>Simulated network</NetworkName>
				<MasterPort>localhost:55555:COM1</MasterPort>
				<TargetType>Modem</TargetType>
				<TargetID>TYPE0Kyvsim.ControlRoom</TargetID>
				<KYVID>1.3086</KYVID>
				<CommandType>SETVAL</CommandType>
				<Value>12</Value>
				<Timeout>3000</Timeout>
				<DirectIP>0</DirectIP>
			</PollItem>
			<PollItem>
				<NetworkID>KYVSIM</NetworkID>
				<NetworkName>Simulated network</NetworkName>
				<MasterPort>localhost:55555:COM1</MasterPort>
				<TargetType>Modem</TargetType>
				<TargetID>TYPE0Kyvsim.PumpingStation</TargetID>
				<KYVID>1.3086</KYVID>
				<CommandType>SETVAL</CommandType>
				<Value>1</Value>
				<Timeout>3000</Timeout>
				<DirectIP>0</DirectIP>
			</PollItem>
			<PollItem>
				<NetworkID>KYVSIM</NetworkID>
				<NetworkName>Simulated network</NetworkName>
				<MasterPort>localhost:55555:COM1</MasterPort>
				<TargetType>Modem</TargetType>
				<TargetID>TYPE0Kyvsim.PumpingStation</TargetID>
				<KYVID>1.3086</KYVID>
				<CommandType>SETVAL</CommandType>
				<Value>13</Value>
				<Timeout>3000</Timeout>
				<DirectIP>0</DirectIP>
			</PollItem>
			<PollItem>
				<NetworkID>KYVSIM</NetworkID>
				<NetworkName>Simulated network</NetworkName>
				<MasterPort>localhost:55555:COM1</MasterPort>
				<TargetType>Modem</TargetType>
				<TargetID>TYPE0Kyvsim.Reservoir</TargetID>
				<KYVID>1.3086</KYVID>
				<CommandType>SETVAL</CommandType>
				<Value>12</Value>
				<Timeout>6000</Timeout>
				<DirectIP>0</DirectIP>
			</PollItem>
			<PollItem>
				<NetworkID>KYVSIM</NetworkID>
				<NetworkName>Simulated network</NetworkName>
				<MasterPort>localhost:55555:COM1</MasterPort>
				<TargetType>Modem</TargetType>
				<TargetID>TYPE0Kyvsim.PumpingStation</TargetID>
				<KYVID>1.3086</KYVID>
				<CommandType>SETVAL</CommandType>
				<Value>14</Value>
				<Timeout>3000</Timeout>
				<DirectIP>0</DirectIP>
			</PollItem>
			<PollItem>
				<NetworkID>KYVSIM</NetworkID>
				<NetworkName>Simulated network</NetworkName>
				<MasterPort>localhost:55555:COM1</MasterPort>
				<TargetType>Modem</TargetType>
				<TargetID>TYPE0Kyvsim.WeakLink</TargetID>
				<KYVID>1.3086</KYVID>
				<CommandType>SETVAL</CommandType>
				<Value>12</Value>
				<Timeout>6000</Timeout>
				<DirectIP>0</DirectIP>
			</PollItem>
		</PollList>
		<TriggerList>
			<Trigger>
				<ID>TYPE7LowVoltage</ID>
				<TargetID>TYPE1Kyvsim</TargetID>
				<Threshold>11.5</Threshold>
				<Condition>is less than</Condition>
				<Name>Low voltage</Name>
				<KYVID>1.80</KYVID>
				<IsAlarm>1</IsAlarm>
			</Trigger>
		</TriggerList>
		<ActionList>
			<Action>
				<ID>TYPE8LowVoltageFile</ID>
				<Name>Low voltage file</Name>
				<Type>WriteToFile</Type>
				<Filename>/tmp/kyvsim-low-voltage.txt</Filename>
				<Output>$LogDate$ $LogTime$ $ModemName$ $KyvName$ $NumValue$$Unit$: $TriggerName$</Output>
			</Action>
		</ActionList>
		<TriggerToActionMap>
			<MapItem>
				<Trigger ID>TYPE7LowVoltage</Trigger ID>
				<Action ID>TYPE8LowVoltageFile</Action ID>
			</MapItem>
		</TriggerToActionMap>
	</MonitoringSettings>
	<Network>
		<ID>TYPE1Kyvsim</ID>
		<NetID>KYVSIM</NetID>
		<Name>Simulated network</Name>
		<Online>0</Online>
		<SettingsImported>0</SettingsImported>
		<NetIDSelected>1</NetIDSelected>
		<ModemNumber>4</ModemNumber>
		<IconSize>1</IconSize>
		<Frequency>458000000</Frequency>
		<OnlineModeTimeout>10000</OnlineModeTimeout>
		<FilterSet>\0D\0A\3C\50\61\63\6B\65\74\46\69\6C\74\65\72\53\65\74\20\6E\61\6D\65\3D\22\50\72\6F\74\6F\63\6F\6C\22\20\66\6F\72\6D\61\74\3D\22\62\79\74\65\22\20\65\6E\74\72\79\3D\22\64\65\63\69\6D\61\6C\22\3E\0D\0A\0D\0A\3C\2F\50\61\63\6B\65\74\46\69\6C\74\65\72\53\65\74\3E\0D\0A</FilterSet>
		<SettingsShown>0</SettingsShown>
		<RedundantNetID></RedundantNetID>
		<MasterPort>localhost:55555:COM1</MasterPort>
		<Topology>KYV Source Routing Topology</Topology>
		<Master>TYPE0Kyvsim.ControlRoom</Master>
		<Type>\43\6F\6E\6E\65\63\74\69\6F\6E\53\74\79\6C\65\3D\30\0D\0A\41\64\64\72\65\73\73\3D\6C\6F\63\61\6C\68\6F\73\74\0D\0A\49\50\50\6F\72\74\3D\35\35\35\35\35\0D\0A\53\65\72\69\61\6C\50\6F\72\74\3D\43\4F\4D\31\0D\0A\53\65\72\69\61\6C\42\50\53\3D\39\36\30\30\0D\0A\53\65\72\69\61\6C\53\65\74\74\69\6E\67\73\3D\38\4E\31\0D\0A\50\61\73\73\77\6F\72\64\3D\0D\0A\50\61\73\73\77\6F\72\64\45\6E\61\62\6C\65\64\3D\30\0D\0A\4F\6E\6C\69\6E\65\3D\30\0D\0A\43\6F\6E\6E\65\63\74\69\6F\6E\4D\6F\64\65\3D\30\0D\0A\54\69\6D\65\6F\75\74\3D\33\30\30\30\0D\0A\4F\6E\6C\69\6E\65\54\69\6D\65\6F\75\74\3D\31\30\30\30\30\0D\0A</Type>
		<Prototype>
			<ID>TYPE0Kyvsim.Prototype</ID>
			<Name></Name>
			<Model></Model>
			<Role>Substation</Role>
			<FilterName>Protocol</FilterName>
			<Serial></Serial>
			<X>-1</X>
			<Y>-1</Y>
			<SyncState>0</SyncState>
			<LastSync>18991230 00:00:00:000</LastSync>
			<SyncNeeded>1</SyncNeeded>
			<FilterSet>\0D\0A\3C\50\61\63\6B\65\74\46\69\6C\74\65\72\53\65\74\20\6E\61\6D\65\3D\22\50\72\6F\74\6F\63\6F\6C\22\20\66\6F\72\6D\61\74\3D\22\62\79\74\65\22\20\65\6E\74\72\79\3D\22\64\65\63\69\6D\61\6C\22\3E\0D\0A\0D\0A\3C\2F\50\61\63\6B\65\74\46\69\6C\74\65\72\53\65\74\3E\0D\0A</FilterSet>
			<SettingsUnchanged>1</SettingsUnchanged>
			<BroadcastTerminalAddress>0</BroadcastTerminalAddress>
			<BroadcastRoute>0</BroadcastRoute>
			<Connection>\43\6F\6E\6E\65\63\74\69\6F\6E\53\74\79\6C\65\3D\30\0D\0A\41\64\64\72\65\73\73\3D\6C\6F\63\61\6C\68\6F\73\74\0D\0A\49\50\50\6F\72\74\3D\35\35\35\35\35\0D\0A\53\65\72\69\61\6C\50\6F\72\74\3D\43\4F\4D\31\0D\0A\53\65\72\69\61\6C\42\50\53\3D\39\36\30\30\0D\0A\53\65\72\69\61\6C\53\65\74\74\69\6E\67\73\3D\38\4E\31\0D\0A\50\61\73\73\77\6F\72\64\3D\0D\0A\50\61\73\73\77\6F\72\64\45\6E\61\62\6C\65\64\3D\30\0D\0A\4F\6E\6C\69\6E\65\3D\30\0D\0A\43\6F\6E\6E\65\63\74\69\6F\6E\4D\6F\64\65\3D\30\0D\0A\54\69\6D\65\6F\75\74\3D\33\30\30\30\0D\0A\4F\6E\6C\69\6E\65\54\69\6D\65\6F\75\74\3D\31\30\30\30\30\0D\0A</Connection>
			<Terminals>
			</Terminals>
			<Properties>
				<Property>
					<ID>TYPE6Kyvsim.Prototype.1.256</ID>
					<KYVID>1.256</KYVID>
					<Value>458000000</Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue></UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
				<Property>
					<ID>TYPE6Kyvsim.Prototype.1.257</ID>
					<KYVID>1.257</KYVID>
					<Value>458000000</Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue></UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
				<Property>
					<ID>TYPE6Kyvsim.Prototype.1.395</ID>
					<KYVID>1.395</KYVID>
					<Value>KYVSIM</Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue></UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
				<Property>
					<ID>TYPE6Kyvsim.Prototype.1.769</ID>
					<KYVID>1.769</KYVID>
					<Value></Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue></UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
				<Property>
					<ID>TYPE6Kyvsim.Prototype.1.772</ID>
					<KYVID>1.772</KYVID>
					<Value></Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue></UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
				<Property>
					<ID>TYPE6Kyvsim.Prototype.9.652</ID>
					<KYVID>9.652</KYVID>
					<Value></Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue></UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
			</Properties>
		</Prototype>
		<Modem>
			<ID>TYPE0Kyvsim.ControlRoom</ID>
			<Name>Control room</Name>
			<Model></Model>
			<Role>Master Station</Role>
			<FilterName>Protocol</FilterName>
			<Serial>200101</Serial>
			<X>140</X>
			<Y>200</Y>
			<SyncState>0</SyncState>
			<LastSync>18991230 00:00:00:000</LastSync>
			<SyncNeeded>1</SyncNeeded>
			<FilterSet>\0D\0A\3C\50\61\63\6B\65\74\46\69\6C\74\65\72\53\65\74\20\6E\61\6D\65\3D\22\50\72\6F\74\6F\63\6F\6C\22\20\66\6F\72\6D\61\74\3D\22\62\79\74\65\22\20\65\6E\74\72\79\3D\22\64\65\63\69\6D\61\6C\22\3E\0D\0A\0D\0A\3C\2F\50\61\63\6B\65\74\46\69\6C\74\65\72\53\65\74\3E\0D\0A</FilterSet>
			<SettingsUnchanged>0</SettingsUnchanged>
			<BroadcastTerminalAddress>0</BroadcastTerminalAddress>
			<BroadcastRoute>0</BroadcastRoute>
			<Connection>\43\6F\6E\6E\65\63\74\69\6F\6E\53\74\79\6C\65\3D\30\0D\0A\41\64\64\72\65\73\73\3D\6C\6F\63\61\6C\68\6F\73\74\0D\0A\49\50\50\6F\72\74\3D\35\35\35\35\35\0D\0A\53\65\72\69\61\6C\50\6F\72\74\3D\43\4F\4D\31\0D\0A\53\65\72\69\61\6C\42\50\53\3D\39\36\30\30\0D\0A\53\65\72\69\61\6C\53\65\74\74\69\6E\67\73\3D\38\4E\31\0D\0A\50\61\73\73\77\6F\72\64\3D\0D\0A\50\61\73\73\77\6F\72\64\45\6E\61\62\6C\65\64\3D\30\0D\0A\4F\6E\6C\69\6E\65\3D\30\0D\0A\43\6F\6E\6E\65\63\74\69\6F\6E\4D\6F\64\65\3D\30\0D\0A\54\69\6D\65\6F\75\74\3D\33\30\30\30\0D\0A\4F\6E\6C\69\6E\65\54\69\6D\65\6F\75\74\3D\31\30\30\30\30\0D\0A</Connection>
			<Terminals>
			</Terminals>
			<Properties>
				<Property>
					<ID>TYPE6Kyvsim.ControlRoom.1.80</ID>
					<KYVID>1.80</KYVID>
					<Value>124</Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue></UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
				<Property>
					<ID>TYPE6Kyvsim.ControlRoom.1.256</ID>
					<KYVID>1.256</KYVID>
					<Value>458000000</Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue></UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
				<Property>
					<ID>TYPE6Kyvsim.ControlRoom.1.257</ID>
					<KYVID>1.257</KYVID>
					<Value>458000000</Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue></UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
				<Property>
					<ID>TYPE6Kyvsim.ControlRoom.1.395</ID>
					<KYVID>1.395</KYVID>
					<Value>KYVSIM</Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue></UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
				<Property>
					<ID>TYPE6Kyvsim.ControlRoom.1.398</ID>
					<KYVID>1.398</KYVID>
					<Value>1</Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue></UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
				<Property>
					<ID>TYPE6Kyvsim.ControlRoom.1.769</ID>
					<KYVID>1.769</KYVID>
					<Value>Control room</Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue>Control room</UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
				<Property>
					<ID>TYPE6Kyvsim.ControlRoom.1.772</ID>
					<KYVID>1.772</KYVID>
					<Value></Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue></UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
				<Property>
					<ID>TYPE6Kyvsim.ControlRoom.1.777</ID>
					<KYVID>1.777</KYVID>
					<Value>1</Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue>1</UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
				<Property>
					<ID>TYPE6Kyvsim.ControlRoom.9.652</ID>
					<KYVID>9.652</KYVID>
					<Value>200101</Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue>200101</UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
			</Properties>
		</Modem>
		<Modem>
			<ID>TYPE0Kyvsim.PumpingStation</ID>
			<Name>Pumping station</Name>
			<Model></Model>
			<Role>Repeater</Role>
			<FilterName>Protocol</FilterName>
			<Serial>200112</Serial>
			<X>440</X>
			<Y>200</Y>
			<SyncState>0</SyncState>
			<LastSync>18991230 00:00:00:000</LastSync>
			<SyncNeeded>1</SyncNeeded>
			<FilterSet>\0D\0A\3C\50\61\63\6B\65\74\46\69\6C\74\65\72\53\65\74\20\6E\61\6D\65\3D\22\50\72\6F\74\6F\63\6F\6C\22\20\66\6F\72\6D\61\74\3D\22\62\79\74\65\22\20\65\6E\74\72\79\3D\22\64\65\63\69\6D\61\6C\22\3E\0D\0A\0D\0A\3C\2F\50\61\63\6B\65\74\46\69\6C\74\65\72\53\65\74\3E\0D\0A</FilterSet>
			<SettingsUnchanged>0</SettingsUnchanged>
			<BroadcastTerminalAddress>0</BroadcastTerminalAddress>
			<BroadcastRoute>0</BroadcastRoute>
			<Connection>\43\6F\6E\6E\65\63\74\69\6F\6E\53\74\79\6C\65\3D\30\0D\0A\41\64\64\72\65\73\73\3D\6C\6F\63\61\6C\68\6F\73\74\0D\0A\49\50\50\6F\72\74\3D\35\35\35\35\35\0D\0A\53\65\72\69\61\6C\50\6F\72\74\3D\43\4F\4D\31\0D\0A\53\65\72\69\61\6C\42\50\53\3D\39\36\30\30\0D\0A\53\65\72\69\61\6C\53\65\74\74\69\6E\67\73\3D\38\4E\31\0D\0A\50\61\73\73\77\6F\72\64\3D\0D\0A\50\61\73\73\77\6F\72\64\45\6E\61\62\6C\65\64\3D\30\0D\0A\4F\6E\6C\69\6E\65\3D\30\0D\0A\43\6F\6E\6E\65\63\74\69\6F\6E\4D\6F\64\65\3D\30\0D\0A\54\69\6D\65\6F\75\74\3D\33\30\30\30\0D\0A\4F\6E\6C\69\6E\65\54\69\6D\65\6F\75\74\3D\31\30\30\30\30\0D\0A</Connection>
			<Terminals>
			</Terminals>
			<Properties>
				<Property>
					<ID>TYPE6Kyvsim.PumpingStation.1.80</ID>
					<KYVID>1.80</KYVID>
					<Value>124</Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue></UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
				<Property>
					<ID>TYPE6Kyvsim.PumpingStation.1.256</ID>
					<KYVID>1.256</KYVID>
					<Value>458000000</Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue></UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
				<Property>
					<ID>TYPE6Kyvsim.PumpingStation.1.257</ID>
					<KYVID>1.257</KYVID>
					<Value>458000000</Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue></UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
				<Property>
					<ID>TYPE6Kyvsim.PumpingStation.1.395</ID>
					<KYVID>1.395</KYVID>
					<Value>KYVSIM</Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue></UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
				<Property>
					<ID>TYPE6Kyvsim.PumpingStation.1.398</ID>
					<KYVID>1.398</KYVID>
					<Value>12</Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue></UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
				<Property>
					<ID>TYPE6Kyvsim.PumpingStation.1.769</ID>
					<KYVID>1.769</KYVID>
					<Value>Pumping station</Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue>Pumping station</UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
				<Property>
					<ID>TYPE6Kyvsim.PumpingStation.1.772</ID>
					<KYVID>1.772</KYVID>
					<Value></Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue></UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
				<Property>
					<ID>TYPE6Kyvsim.PumpingStation.9.652</ID>
					<KYVID>9.652</KYVID>
					<Value>200112</Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue>200112</UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
			</Properties>
		</Modem>
		<Modem>
			<ID>TYPE0Kyvsim.Reservoir</ID>
			<Name>Reservoir</Name>
			<Model></Model>
			<Role>Substation</Role>
			<FilterName>Protocol</FilterName>
			<Serial>200113</Serial>
			<X>740</X>
			<Y>80</Y>
			<SyncState>0</SyncState>
			<LastSync>18991230 00:00:00:000</LastSync>
			<SyncNeeded>1</SyncNeeded>
			<FilterSet>\0D\0A\3C\50\61\63\6B\65\74\46\69\6C\74\65\72\53\65\74\20\6E\61\6D\65\3D\22\50\72\6F\74\6F\63\6F\6C\22\20\66\6F\72\6D\61\74\3D\22\62\79\74\65\22\20\65\6E\74\72\79\3D\22\64\65\63\69\6D\61\6C\22\3E\0D\0A\0D\0A\3C\2F\50\61\63\6B\65\74\46\69\6C\74\65\72\53\65\74\3E\0D\0A</FilterSet>
			<SettingsUnchanged>0</SettingsUnchanged>
			<BroadcastTerminalAddress>0</BroadcastTerminalAddress>
			<BroadcastRoute>0</BroadcastRoute>
			<Connection>\43\6F\6E\6E\65\63\74\69\6F\6E\53\74\79\6C\65\3D\30\0D\0A\41\64\64\72\65\73\73\3D\6C\6F\63\61\6C\68\6F\73\74\0D\0A\49\50\50\6F\72\74\3D\35\35\35\35\35\0D\0A\53\65\72\69\61\6C\50\6F\72\74\3D\43\4F\4D\31\0D\0A\53\65\72\69\61\6C\42\50\53\3D\39\36\30\30\0D\0A\53\65\72\69\61\6C\53\65\74\74\69\6E\67\73\3D\38\4E\31\0D\0A\50\61\73\73\77\6F\72\64\3D\0D\0A\50\61\73\73\77\6F\72\64\45\6E\61\62\6C\65\64\3D\30\0D\0A\4F\6E\6C\69\6E\65\3D\30\0D\0A\43\6F\6E\6E\65\63\74\69\6F\6E\4D\6F\64\65\3D\30\0D\0A\54\69\6D\65\6F\75\74\3D\33\30\30\30\0D\0A\4F\6E\6C\69\6E\65\54\69\6D\65\6F\75\74\3D\31\30\30\30\30\0D\0A</Connection>
			<Terminals>
				<Terminal>1</Terminal>
			</Terminals>
			<Properties>
				<Property>
					<ID>TYPE6Kyvsim.Reservoir.1.80</ID>
					<KYVID>1.80</KYVID>
					<Value>124</Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue></UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
				<Property>
					<ID>TYPE6Kyvsim.Reservoir.1.256</ID>
					<KYVID>1.256</KYVID>
					<Value>458000000</Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue></UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
				<Property>
					<ID>TYPE6Kyvsim.Reservoir.1.257</ID>
					<KYVID>1.257</KYVID>
					<Value>458000000</Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue></UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
				<Property>
					<ID>TYPE6Kyvsim.Reservoir.1.395</ID>
					<KYVID>1.395</KYVID>
					<Value>KYVSIM</Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue></UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
				<Property>
					<ID>TYPE6Kyvsim.Reservoir.1.398</ID>
					<KYVID>1.398</KYVID>
					<Value>13</Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue></UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
				<Property>
					<ID>TYPE6Kyvsim.Reservoir.1.769</ID>
					<KYVID>1.769</KYVID>
					<Value>Reservoir</Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue>Reservoir</UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
				<Property>
					<ID>TYPE6Kyvsim.Reservoir.1.772</ID>
					<KYVID>1.772</KYVID>
					<Value></Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue></UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
				<Property>
					<ID>TYPE6Kyvsim.Reservoir.9.652</ID>
					<KYVID>9.652</KYVID>
					<Value>200113</Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue>200113</UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
			</Properties>
		</Modem>
		<Modem>
			<ID>TYPE0Kyvsim.WeakLink</ID>
			<Name>Weak link</Name>
			<Model></Model>
			<Role>Substation</Role>
			<FilterName>Protocol</FilterName>
			<Serial>200114</Serial>
			<X>740</X>
			<Y>320</Y>
			<SyncState>0</SyncState>
			<LastSync>18991230 00:00:00:000</LastSync>
			<SyncNeeded>1</SyncNeeded>
			<FilterSet>\0D\0A\3C\50\61\63\6B\65\74\46\69\6C\74\65\72\53\65\74\20\6E\61\6D\65\3D\22\50\72\6F\74\6F\63\6F\6C\22\20\66\6F\72\6D\61\74\3D\22\62\79\74\65\22\20\65\6E\74\72\79\3D\22\64\65\63\69\6D\61\6C\22\3E\0D\0A\0D\0A\3C\2F\50\61\63\6B\65\74\46\69\6C\74\65\72\53\65\74\3E\0D\0A</FilterSet>
			<SettingsUnchanged>0</SettingsUnchanged>
			<BroadcastTerminalAddress>0</BroadcastTerminalAddress>
			<BroadcastRoute>0</BroadcastRoute>
			<Connection>\43\6F\6E\6E\65\63\74\69\6F\6E\53\74\79\6C\65\3D\30\0D\0A\41\64\64\72\65\73\73\3D\6C\6F\63\61\6C\68\6F\73\74\0D\0A\49\50\50\6F\72\74\3D\35\35\35\35\35\0D\0A\53\65\72\69\61\6C\50\6F\72\74\3D\43\4F\4D\31\0D\0A\53\65\72\69\61\6C\42\50\53\3D\39\36\30\30\0D\0A\53\65\72\69\61\6C\53\65\74\74\69\6E\67\73\3D\38\4E\31\0D\0A\50\61\73\73\77\6F\72\64\3D\0D\0A\50\61\73\73\77\6F\72\64\45\6E\61\62\6C\65\64\3D\30\0D\0A\4F\6E\6C\69\6E\65\3D\30\0D\0A\43\6F\6E\6E\65\63\74\69\6F\6E\4D\6F\64\65\3D\30\0D\0A\54\69\6D\65\6F\75\74\3D\33\30\30\30\0D\0A\4F\6E\6C\69\6E\65\54\69\6D\65\6F\75\74\3D\31\30\30\30\30\0D\0A</Connection>
			<Terminals>
				<Terminal>2</Terminal>
			</Terminals>
			<Properties>
				<Property>
					<ID>TYPE6Kyvsim.WeakLink.1.80</ID>
					<KYVID>1.80</KYVID>
					<Value>124</Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue></UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
				<Property>
					<ID>TYPE6Kyvsim.WeakLink.1.256</ID>
					<KYVID>1.256</KYVID>
					<Value>458000000</Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue></UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
				<Property>
					<ID>TYPE6Kyvsim.WeakLink.1.257</ID>
					<KYVID>1.257</KYVID>
					<Value>458000000</Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue></UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
				<Property>
					<ID>TYPE6Kyvsim.WeakLink.1.395</ID>
					<KYVID>1.395</KYVID>
					<Value>KYVSIM</Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue></UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
				<Property>
					<ID>TYPE6Kyvsim.WeakLink.1.398</ID>
					<KYVID>1.398</KYVID>
					<Value>14</Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue></UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
				<Property>
					<ID>TYPE6Kyvsim.WeakLink.1.769</ID>
					<KYVID>1.769</KYVID>
					<Value>Weak link</Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue>Weak link</UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
				<Property>
					<ID>TYPE6Kyvsim.WeakLink.1.772</ID>
					<KYVID>1.772</KYVID>
					<Value></Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue></UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
				<Property>
					<ID>TYPE6Kyvsim.WeakLink.9.652</ID>
					<KYVID>9.652</KYVID>
					<Value>200114</Value>
					<SaveNeeded>0</SaveNeeded>
					<SyncNeeded>0</SyncNeeded>
					<LastSeen>18991230 00:00:00:000</LastSeen>
					<UndoValue>200114</UndoValue>
					<ReceivedCount>0</ReceivedCount>
				</Property>
			</Properties>
		</Modem>
		<Link>
			<ID>TYPE4Kyvsim.ControlToPumping</ID>
			<Modem1>TYPE0Kyvsim.ControlRoom</Modem1>
			<Modem2>TYPE0Kyvsim.PumpingStation</Modem2>
			<LabelProperty></LabelProperty>
		</Link>
		<Link>
			<ID>TYPE4Kyvsim.PumpingToReservoir</ID>
			<Modem1>TYPE0Kyvsim.PumpingStation</Modem1>
			<Modem2>TYPE0Kyvsim.Reservoir</Modem2>
			<LabelProperty></LabelProperty>
		</Link>
		<Link>
			<ID>TYPE4Kyvsim.PumpingToWeakLink</ID>
			<Modem1>TYPE0Kyvsim.PumpingStation</Modem1>
			<Modem2>TYPE0Kyvsim.WeakLink</Modem2>
			<LabelProperty></LabelProperty>
		</Link>
	</Network>
</System>
