// What the member may do with the server's emoji, stickers and sounds, from their server-wide mask:
// add with the manage-server or create-expressions right; change any item with the manage-server
// or manage-expressions right, and their own with the adding right.
import { canAny, PERM } from '../../../shared/permissionBits';

export interface ExpressionRights {
  mayAdd: boolean;
  mayManage: boolean;
}

export const expressionRights = (mask: number): ExpressionRights => ({
  mayAdd: canAny(mask, PERM.MANAGE_GUILD, PERM.CREATE_EXPRESSIONS),
  mayManage: canAny(mask, PERM.MANAGE_GUILD, PERM.MANAGE_EXPRESSIONS),
});

export const mayChange = (rights: ExpressionRights, myId: string, createdBy: string | null | undefined): boolean =>
  rights.mayManage || (rights.mayAdd && createdBy !== null && createdBy !== undefined && createdBy === myId);
