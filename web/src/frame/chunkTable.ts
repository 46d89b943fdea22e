// The frame's named chunks. Names are the keys of preloading and of `data-предзагрузка`.
import { кусок, куски } from './chunks';

export const ChatView = кусок('лента-сообщений', () => import('../screens/ChatView'), { первыйЭкран: true });
export const ChannelList = кусок('список-каналов', () => import('../screens/ChannelList'));
export const HomeList = кусок('список-личных', () => import('../screens/HomeList'));
export const HomeView = кусок('друзья', () => import('../screens/HomeView'));
export const SettingsModal = кусок('настройки', () => import('../screens/SettingsModal'));
export const { ThreadPanel } = куски('ветки', () => import('../screens/Threads'), ['ThreadPanel', 'ThreadDialogs', 'CreateThreadPanel']);
export const { SearchResults } = куски('поиск', () => import('../screens/SearchPanel'), ['SearchDropdown', 'SearchResults', 'SearchFiltersModal']);
